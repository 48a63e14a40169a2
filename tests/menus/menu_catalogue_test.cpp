// The menu catalogue's data: slips in a table show here first.
#include "menus/menu_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace chirovista {
namespace {

TEST(MenuCatalogue, EveryLayoutIsConsistent) {
  const int expected_counts[] = {7, 8, 9, 4, 7, 5, 5, 5};
  int total = 0;
  for (std::size_t i = 0; i < kMenuCatalogue.size(); ++i) {
    const MenuLayout& m = kMenuCatalogue[i];
    EXPECT_EQ(m.option_count, expected_counts[i]);
    total += m.option_count;
    std::set<int> rows;
    for (int k = 1; k <= m.option_count; ++k) {
      const int row = m.option_rows[k - 1];
      ASSERT_GE(row, kFirstBoxRow);
      ASSERT_LT(row, kFirstBoxRow + kBoxRowCount);
      rows.insert(row);
      // The option's digit stands in column 49 and ")" in column 50.
      const std::string_view inside = m.box_rows[row - kFirstBoxRow];
      EXPECT_EQ(inside.substr(0, 3), " " + std::to_string(k) + ")")
          << i << " " << k;
    }
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(m.option_count));
    for (std::string_view inside : m.box_rows) {
      EXPECT_TRUE(inside.empty() || inside.size() == kBoxInnerWidth) << inside;
    }
    // Titles and labels stay inside the box, before its right frame (79).
    EXPECT_LT(m.title_col + static_cast<int>(m.title.size()), 79) << m.title;
    for (const MenuLabel& label : m.labels) {
      if (label.text.empty()) continue;
      EXPECT_LT(label.col + static_cast<int>(label.text.size()), 79);
      EXPECT_LT(label.colour, 16);
    }
    EXPECT_TRUE(m.invalid_message_length == 27 ||
                m.invalid_message_length == 28 ||
                m.invalid_message_length == 30);
    EXPECT_EQ(m.sets_background, i == 0);
  }
  EXPECT_EQ(total, 50);
}

}  // namespace
}  // namespace chirovista
