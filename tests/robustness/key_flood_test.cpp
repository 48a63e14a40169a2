// Ten thousand keys at once: none lost, none out of order.
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/run_control.h"
#include "support/headless_run.h"
#include "support/reading_script.h"

namespace chirovista::testing {
namespace {

std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

TEST(KeyFlood, AtTheInfoPrompt) {
  // 9,999 keys the prompt ignores, then Enter: the reading screen.
  const RunResult run =
      RunHeadless("[" + Repeat("x", 5000) + Repeat("{Up}", 4999) + "{Enter}]");
  ASSERT_EQ(run.screens.size(), 3u);
  EXPECT_EQ(run.After("{Enter}").Cells(4, 56, 69), "LIFE-LINE MENU");
  EXPECT_EQ(run.Count("tone 400 2"), 0);
}

TEST(KeyFlood, AtAMenuEveryRefusalIsAnswered) {
  // 4,999 refused keys, each dismissed by the next, then 1 and 0: every key
  // is read in order, or the count of tones or the mark would be off.
  const RunResult run =
      RunHeadless("{Enter} [" + Repeat("x{Space}", 4999) + "10] 0000000");
  EXPECT_EQ(run.Count("tone 400 2"), 4999);
  ASSERT_EQ(run.readings.size(), 8u);
  EXPECT_EQ(run.readings[0][PalmLine::kLife][0], Mark::kYes);
  for (int k = 2; k <= 7; ++k) {
    EXPECT_EQ(run.readings[0][PalmLine::kLife][k - 1], Mark::kNo) << k;
  }
}

TEST(KeyFlood, AtAReportPageWait) {
  // Keys ahead of the first page wait: 5,000 ignored, Enter, then 4,999
  // ignored at the closing line and Enter: the printer-only choice follows.
  const RunResult run =
      RunHeadless(MarksScript({}) + " [S" + Repeat("a", 5000) + "{Enter}" +
                  Repeat("{F1}", 4999) + "{Enter}]");
  EXPECT_EQ(run.Count("tone 400 1"), 3);
  // The third Enter: after the info prompt's and the first page's.
  const Snapshot& after = run.After("{Enter}", 3);
  EXPECT_EQ(after.Cells(10, 30, 50), "PRINT TO PRINTER  (P)");
}

}  // namespace
}  // namespace chirovista::testing
