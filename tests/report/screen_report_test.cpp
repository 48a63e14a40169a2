// The analysis on the screen, page by page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/run_control.h"
#include "report/paragraph_catalogue.h"
#include "support/headless_run.h"
#include "support/reading_script.h"

namespace chirovista::testing {
namespace {

// Drives the program headless with a scripted set of marks and checks the screen report cell by
// cell. Show builds the key script and runs it, ReportPages picks the report screens out of the
// run's snapshots, and the tests compare text, palette, pixels and tone counts.
// RowsBeforeHealthFive models the page layout on its own, so that one test can search for marks
// that land on a page-break boundary.
const std::string kRule(80, '=');
std::string Stars(int n) {
  return std::string(static_cast<std::size_t>(n), '*');
}

// The screens of the report: every page wait, then the finished page.
std::vector<Snapshot> ReportPages(const RunResult& run) {
  // The prompt alone is not enough to tell a report page: a screen with a frame corner at row 2,
  // column 1 is left out even if it shows the same prompt. The finished page keeps the prompt, so
  // it passes too.
  std::vector<Snapshot> pages;
  for (const Snapshot& s : run.screens) {
    if (s.Cells(25, 1, 19) == "<ENTER> TO CONTINUE" &&
        s.Cells(2, 1, 1) != "╔") {
      pages.push_back(s);
    }
  }
  return pages;
}

// One Enter is needed per page, the finished one included; with fewer, the closing Esc would be
// read at a page wait instead of after the report.
RunResult Show(const Picks& picks, int enters) {
  std::string script = MarksScript(picks) + " S";
  for (int i = 0; i < enters; ++i) script += " {Enter}";
  return RunHeadless(script + " {Esc}");
}

TEST(ScreenReport, NoMarksTwoPagesOfHeadings) {
  const RunResult run = Show({}, 2);
  EXPECT_EQ(run.status, kExitNormal);
  const std::vector<Snapshot> pages = ReportPages(run);
  ASSERT_EQ(pages.size(), 2u);
  const Snapshot& one = pages[0];
  EXPECT_EQ(one.Cells(2, 21, 60), "YOUR PALM READING ANALYSIS ON 03-07-1991");
  EXPECT_EQ(one.Cells(2, 1, 20), std::string(20, ' '));
  const std::vector<std::string> banners = {
      Stars(37) + " LIFE " + Stars(37),
      Stars(30) + " ABILITY TO SUCCEED " + Stars(30),
      Stars(32) + " YOUR LOVE LIFE " + Stars(32),
      Stars(29) + " YOUR FORTUNE IN LIFE " + Stars(29),
      Stars(30) + " YOUR MARRIAGE LIFE " + Stars(30)};
  // Each heading takes four rows: rule, banner, rule, blank. The fifth (i = 4) fills rows 19 to
  // 22, so row 23 is the first one below the headings.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(one.Row(3 + 4 * i), kRule) << i;
    EXPECT_EQ(one.Row(4 + 4 * i), banners[i]) << i;
    EXPECT_EQ(one.Row(5 + 4 * i), kRule) << i;
    EXPECT_EQ(one.Row(6 + 4 * i), std::string(80, ' ')) << i;
  }
  EXPECT_EQ(one.Row(23), std::string(80, ' '));
  EXPECT_EQ(one.Cells(25, 20, 80), std::string(61, ' '));
  EXPECT_EQ(one.palette[0], 1);

  const Snapshot& two = pages[1];
  // The title and its two spaces take 17 columns, leaving 63 stars; the odd one goes to the right.
  EXPECT_EQ(two.Row(3), Stars(31) + " TRAVEL AND LUCK " + Stars(32));
  EXPECT_EQ(two.Row(7), Stars(37) + " FAME " + Stars(37));
  EXPECT_EQ(two.Row(11), Stars(36) + " HEALTH " + Stars(36));
  EXPECT_EQ(two.Row(14), std::string(80, ' '));
  // Both prompts side by side on the last page.
  EXPECT_EQ(two.Cells(25, 1, 19), "<ENTER> TO CONTINUE");
  EXPECT_EQ(two.Cells(25, 35, 69), " FINISHED.....FINISHED.....FINISHED");
  EXPECT_EQ(run.Count("tone 400 1"), 3);
}

TEST(ScreenReport, AllFiftyMarksFourteenPages) {
  const RunResult run = Show(AllPicks(), 14);
  const std::vector<Snapshot> pages = ReportPages(run);
  ASSERT_EQ(pages.size(), 14u);
  EXPECT_EQ(pages[0].Cells(7, 3, 40), "   Unhealthy? Sick? Who? Me? Never! Yo");
  EXPECT_EQ(pages[0].Cells(17, 6, 30), "Lady Luck is with you!!!!");
  EXPECT_EQ(pages[0].Row(22), std::string(80, ' '));
  EXPECT_EQ(pages[1].Cells(2, 6, 40), "You're a pretty healthy person but ");
  EXPECT_EQ(pages[1].Cells(5, 3, 27), "more zest into your life.");
  EXPECT_EQ(pages[2].Row(3), Stars(30) + " ABILITY TO SUCCEED " + Stars(30));
  EXPECT_EQ(pages[2].Cells(6, 6, 25), "I should imagine you");
  const Snapshot& last = pages.back();
  EXPECT_EQ(last.Cells(2, 6, 35), "Your life is pretty free from ");
  EXPECT_EQ(last.Row(6), std::string(80, ' '));
  EXPECT_EQ(last.Cells(25, 35, 69), " FINISHED.....FINISHED.....FINISHED");
}

TEST(ScreenReport, FullFirstPageScrollsByOneRow) {
  Picks picks;
  picks[1] = {1, 2, 3};
  const RunResult run = Show(picks, 3);
  const std::vector<Snapshot> pages = ReportPages(run);
  ASSERT_EQ(pages.size(), 3u);
  const Snapshot& one = pages[0];
  // The title sits on row 1 here, not on row 2 as on an unscrolled first page, which shows that
  // the page moved up by exactly one row.
  EXPECT_EQ(one.Cells(1, 21, 60), "YOUR PALM READING ANALYSIS ON 03-07-1991");
  EXPECT_EQ(one.Row(23), std::string(80, ' '));
  EXPECT_EQ(one.Row(24), std::string(80, ' '));
  EXPECT_EQ(one.Cells(19, 6, 30), "You're the type of person");
}

// RowCount of a screen report just before health option 5, from the
// catalogue's line counts.
int RowsBeforeHealthFive(const Picks& picks) {
  // Starts at 5, with the first heading already counted. Without marks the next headings give 9,
  // 13, 17 and 21; 21 reaches the limit of 19 and resets to 2, which puts five headings on page
  // one.
  int rows = 5;
  for (std::size_t i = 0; i < kPalmLineCount; ++i) {
    if (i > 0) {
      rows += 4;
      if (rows >= 19) rows = 2;
    }
    for (int k : picks[i]) {
      if (i == 7 && k == 5) return rows;
      for (const ReadingParagraph& p : kParagraphs) {
        if (static_cast<std::size_t>(p.line) == i && p.option == k) {
          rows += ParagraphRows(p);
        }
      }
      // The limit is tested only after a whole paragraph has been added, so a paragraph is never
      // split between pages in this count.
      if (rows >= 19) rows = 2;
    }
  }
  // Reached only when the picks lack health option 5.
  return -1;
}

TEST(ScreenReport, HealthFiveAtEighteenEndsWithoutAWait) {
  Picks picks;
  // A fixed seed makes the search try the same picks on every run. The top four bits select an
  // option when below 5, so about 5 in 16 are marked; health option 5 is always marked, so the row
  // count is never -1.
  std::uint32_t state = 7;
  for (int attempt = 0; attempt < 100000; ++attempt) {
    for (std::size_t i = 0; i < kPalmLineCount; ++i) {
      picks[i].clear();
      for (int k = 1; k <= kOptionCounts[i]; ++k) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) < 5 || (i == 7 && k == 5)) picks[i].push_back(k);
      }
    }
    // 18 is the highest count that does not yet break the page, so the paragraph starts on row 18
    // of the current page. The picks that gave it stay in place for the run below.
    if (RowsBeforeHealthFive(picks) == 18) break;
  }
  ASSERT_EQ(RowsBeforeHealthFive(picks), 18);
  const RunResult run = Show(picks, 20);
  const std::vector<Snapshot> pages = ReportPages(run);
  ASSERT_FALSE(pages.empty());
  const Snapshot& last = pages.back();
  EXPECT_EQ(last.Cells(25, 35, 69), " FINISHED.....FINISHED.....FINISHED");
  EXPECT_EQ(last.Cells(18, 6, 35), "Your life is pretty free from ");
  EXPECT_EQ(last.Row(22), std::string(80, ' '));
}

TEST(ScreenReport, KeysTypedAheadAreReadByTheNextWait) {
  // The Enter typed with the S ends the first page wait at once.
  const RunResult ahead =
      RunHeadless(MarksScript({}) + " [S{Enter}] a {Up} {Enter} {Esc}");
  const std::vector<Snapshot> pages = ReportPages(ahead);
  ASSERT_GE(pages.size(), 1u);
  EXPECT_EQ(pages[0].Cells(25, 35, 69), " FINISHED.....FINISHED.....FINISHED");
  // Letters and cursor keys at a wait change nothing.
  EXPECT_EQ(pages.size(), 3u);
  // The typed-ahead Enter leaves the finished page as the first snapshot; the letter and the
  // cursor key each add another of the same picture, which makes three.
  EXPECT_EQ(pages[1].pixels, pages[0].pixels);
  EXPECT_EQ(pages[2].pixels, pages[0].pixels);

  const RunResult esc = RunHeadless(MarksScript({}) + " [S{Esc}]");
  EXPECT_EQ(esc.status, kExitNormal);
  // The tones belong to the finished page, so Esc at the first page wait ends the run without
  // them.
  EXPECT_EQ(esc.Count("tone 400 1"), 0);
}

}  // namespace
}  // namespace chirovista::testing
