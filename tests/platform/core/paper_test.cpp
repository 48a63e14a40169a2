// A printout's bytes as sheets: CR LF ends a line, 66 lines a sheet, the
// unfinished last sheet kept.
#include "platform/core/paper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chirovista {
namespace {

std::vector<Sheet> Split(const std::string& bytes) {
  return SplitSheets(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     bytes.size());
}

TEST(Sheets, LinesEndAtCrLfAndSheetsAtTheirSixtySixthLine) {
  EXPECT_TRUE(Split("").empty());
  EXPECT_EQ(Split("A\r\nB"), (std::vector<Sheet>{{"A", "B"}}));
  // A CR alone is a character of its line; so is one at the very end.
  EXPECT_EQ(Split("A\rB\r\n\r"), (std::vector<Sheet>{{"A\rB", "\r"}}));
  // The closing line end opens no line; a lone one is a blank line.
  EXPECT_EQ(Split("A\r\n"), (std::vector<Sheet>{{"A"}}));
  EXPECT_EQ(Split("\r\n"), (std::vector<Sheet>{{""}}));

  std::string two_sheets;
  for (int i = 0; i < 67; ++i) two_sheets += std::to_string(i) + "\r\n";
  const std::vector<Sheet> sheets = Split(two_sheets);
  ASSERT_EQ(sheets.size(), 2U);
  EXPECT_EQ(sheets[0].size(), 66U);
  EXPECT_EQ(sheets[0].back(), "65");
  EXPECT_EQ(sheets[1], (Sheet{"66"}));
  // A whole sheet and nothing after it makes no empty sheet.
  two_sheets.resize(two_sheets.find("66\r\n"));
  EXPECT_EQ(Split(two_sheets).size(), 1U);
}

}  // namespace
}  // namespace chirovista
