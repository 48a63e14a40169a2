// The eight line menus end to end: what they show, the keys they take and
// refuse, and the marks they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/menu_catalogue.h"
#include "platform/devices/run_control.h"
#include "support/headless_run.h"

namespace chirovista::testing {
namespace {

struct MenuFacts {
  PalmLine line;
  int options;
  const char* title;  // row 4, as written
  int title_col;
  const char* label_row;  // row 5, columns 48-78
  int message_length;
};

// clang-format off
const std::vector<MenuFacts> kMenus = {
    {PalmLine::kLife, 7, "LIFE-LINE MENU", 56, "                               ", 30},
    {PalmLine::kHead, 8, "HEAD-LINE MENU", 56, "  HEAD LINE(HL) LIFE LINE(LL)  ", 30},
    {PalmLine::kHeart, 9, "HEART-LINE (HL) MENU", 54, "                               ", 28},
    {PalmLine::kMoney, 4, "  MONEY-LINE MENU     ", 53, "                               ", 30},
    {PalmLine::kMarriage, 7, "  MARRIAGE-LINE (ML) MENU ", 50, "                               ", 27},
    {PalmLine::kTravelAndBracelets, 5, "TRAVEL-LINE (TL) & BRACELETS", 49, "                               ", 30},
    {PalmLine::kFame, 5, " FAME-LINE (FL) MENU  ", 53, "                               ", 30},
    {PalmLine::kHealth, 5, "   HEALTH-LINE MENU   ", 52, " HEALTH-LINE(HL) LIFE-LINE(LL) ", 30},
};
// clang-format on

// Keys to reach menu i (0-based) from the start, each earlier menu left at
// once.
std::string ReachMenu(std::size_t i) { return "{Enter}" + std::string(i, '0'); }

// Menu i (from 0) of a run that began with ReachMenu(i).
const Snapshot& MenuScreen(const RunResult& run, std::size_t i) {
  return i == 0 ? run.After("{Enter}") : run.After("0", static_cast<int>(i));
}

// The most frequent non-zero colour of a text cell.
int CellColour(const Snapshot& s, int row, int col) {
  int counts[16] = {};
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x)
      ++counts[s.Pixel((col - 1) * 8 + x, (row - 1) * 14 + y)];
  }
  int best = 0;
  for (int c = 1; c < 16; ++c) {
    if (counts[c] > counts[best] || (best == 0 && counts[c] > 0)) best = c;
  }
  return best;
}

TEST(OptionMenu, LifeMenuShowsItsWholeBox) {
  const RunResult run = RunHeadless("{Enter}");
  const Snapshot& s = MenuScreen(run, 0);
  const std::vector<std::string> rows = {
      "╔═══════════════════════════════╗", "║        LIFE-LINE MENU         ║",
      "║                               ║", "╟───────────────────────────────╢",
      "║ 1) LONG AND CLEARLY MARKED    ║", "║ 2) SHORT AND STRONG           ║",
      "║ 3) DOUBLE OR TRIPLE LIFE LINE ║", "║ 4) LONG OR SHORT BUT WAVERY   ║",
      "║ 5) CHAINED LIFE LINE          ║", "║ 6) A BREAK IN LIFE LINE       ║",
      "║ 7) A CROSS ON THE LIFE LINE   ║", "║                               ║",
      "║                               ║", "╟───────────────────────────────╢",
      "║ 0) EXIT .... TO NEXT SCREEN   ║", "╚═══════════════════════════════╝",
      "┌───────────────────────────────┐", "│       CHOOSE OPTION(S)        │",
      "│          THEN EXIT!           │", "└───────────────────────────────┘"};
  for (int r = 3; r <= 22; ++r)
    EXPECT_EQ(s.Cells(r, 47, 79), rows[r - 3]) << "row " << r;
  EXPECT_EQ(CellColour(s, 7, 50), 14);
  EXPECT_EQ(CellColour(s, 4, 56), 2);
  EXPECT_EQ(s.palette[0], 1);  // the life menu turns colour 0 blue
}

TEST(OptionMenu, EveryMenuShowsItsTitleLabelsAndOptions) {
  for (std::size_t i = 0; i < kMenus.size(); ++i) {
    const MenuFacts& m = kMenus[i];
    const RunResult run = RunHeadless(ReachMenu(i));
    const Snapshot& s = MenuScreen(run, i);
    const std::string title = m.title;
    EXPECT_EQ(s.Cells(4, m.title_col,
                      m.title_col + static_cast<int>(title.size()) - 1),
              title);
    EXPECT_EQ(CellColour(s, 4, m.title_col + 3), 2) << title;
    EXPECT_EQ(s.Cells(5, 48, 78), m.label_row) << title;
    for (int k = 1; k <= m.options; ++k) {
      const int row =
          m.line == PalmLine::kTravelAndBracelets && k == 5 ? 12 : 6 + k;
      EXPECT_EQ(s.Cells(row, 49, 50), std::to_string(k) + ")")
          << title << " option " << k;
    }
    EXPECT_EQ(s.Cells(17, 47, 79), "║ 0) EXIT .... TO NEXT SCREEN   ║");
    EXPECT_EQ(s.palette[0], 1) << title;
  }
  // The labels in the colours of their lines on the picture.
  const RunResult head = RunHeadless(ReachMenu(1));
  EXPECT_EQ(CellColour(MenuScreen(head, 1), 5, 51), 2);
  EXPECT_EQ(CellColour(MenuScreen(head, 1), 5, 65), 15);
  const RunResult health = RunHeadless(ReachMenu(7));
  const Snapshot& health_menu = MenuScreen(health, 7);
  EXPECT_EQ(CellColour(health_menu, 5, 50), 2);
  EXPECT_EQ(CellColour(health_menu, 5, 66), 14);
  EXPECT_EQ(health_menu.Cells(11, 47, 79), "║ 5) A BRANCH TO TIE LIFE LINE  ║");
  const RunResult travel = RunHeadless(ReachMenu(5));
  EXPECT_EQ(MenuScreen(travel, 5).Cells(11, 47, 79),
            "║    BRACELETS                  ║");
}

// Every refused key sounds, shows the message, and the key that dismisses
// it is not used; every option digit marks and erases its number.
TEST(OptionMenu, KeyTableOfEveryMenu) {
  for (std::size_t i = 0; i < kMenus.size(); ++i) {
    const MenuFacts& m = kMenus[i];
    std::vector<std::string> refused = {
        "{Space}", "{Enter}",    "a",     "Z", "{Up}",
        "{F1}",    "{Code:200}", "{Tab}", "/", ":"};
    for (int d = m.options + 1; d <= 9; ++d)
      refused.push_back(std::to_string(d));
    std::string script = ReachMenu(i);
    for (const std::string& key : refused) script += key + "1";  // 1 dismisses
    for (int k = m.options; k >= 1; --k) script += std::to_string(k);
    script += std::to_string(m.options) + "0";  // once more: stays marked
    script += std::string(kMenus.size() - 1 - i, '0');
    const RunResult run = RunHeadless(script);
    const std::string what = m.title;
    EXPECT_EQ(run.Count("tone 400 2"), static_cast<int>(refused.size()))
        << what;

    for (std::size_t r = 0; r < refused.size(); ++r) {
      // {Enter} was typed once before, at the info prompt.
      const Snapshot& message =
          run.After(refused[r], refused[r] == "{Enter}" ? 2 : 1);
      const std::string words = std::string("INVALID  OPTION") +
                                std::string(m.message_length - 22, ' ');
      EXPECT_EQ(message.Cells(20, 56, 48 + m.message_length), words)
          << what << " " << refused[r];
      EXPECT_EQ(message.Cells(21, 56, 70), "<PRESS ANY KEY>");
      EXPECT_EQ(CellColour(message, 20, 57), 4);
      const Snapshot& back = run.After("1", static_cast<int>(r) + 1);
      EXPECT_EQ(back.Cells(20, 48, 78), "       CHOOSE OPTION(S)        ")
          << what;
      EXPECT_EQ(back.Cells(21, 48, 78), "          THEN EXIT!           ");
      EXPECT_EQ(back.Cells(7, 49, 50), "1)")
          << what << ": a dismissing 1 marked";
    }
    // Each pick erases columns 49-50 of its option's row, nothing else.
    const Snapshot& last = run.After("1", static_cast<int>(refused.size()) + 1);
    for (int k = 1; k <= m.options; ++k) {
      const int row =
          m.line == PalmLine::kTravelAndBracelets && k == 5 ? 12 : 6 + k;
      EXPECT_EQ(last.Cells(row, 49, 50), "  ") << what << " option " << k;
    }
    ASSERT_EQ(run.readings.size(), 8u) << what;
    const LineMarks& marks = run.readings[i][m.line];
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(marks[k - 1], k <= m.options ? Mark::kYes : Mark::kBlank)
          << what << " mark " << k;
    }
  }
}

TEST(OptionMenu, MarksAfterEachMenuAreExactlyThePicks) {
  const RunResult run =
      RunHeadless("{Enter} 7 2 0  [10]  9 0  0  4 1 3 0  0  5 0  0");
  ASSERT_EQ(run.readings.size(), 8u);
  const PalmReading& final = run.readings.back();
  const std::vector<std::vector<int>> picked = {{2, 7},    {1}, {9}, {},
                                                {1, 3, 4}, {},  {5}, {}};
  for (std::size_t i = 0; i < kMenus.size(); ++i) {
    const LineMarks& marks = final[kMenus[i].line];
    for (int k = 1; k <= kMenus[i].options; ++k) {
      const bool yes =
          std::find(picked[i].begin(), picked[i].end(), k) != picked[i].end();
      EXPECT_EQ(marks[k - 1], yes ? Mark::kYes : Mark::kNo) << i << " " << k;
    }
  }
  // Before its menu opens a line's marks are blank.
  EXPECT_EQ(run.readings[0][PalmLine::kHead][0], Mark::kBlank);
}

TEST(OptionMenu, EscAtThePromptEndsWithoutClearing) {
  const RunResult run = RunHeadless("{Enter} 3 {Esc}");
  EXPECT_EQ(run.status, kExitNormal);
  EXPECT_EQ(run.last().Cells(9, 47, 79), "║    DOUBLE OR TRIPLE LIFE LINE ║");
  EXPECT_EQ(run.last().Pixel(100, 100), 9);  // the hand is still there
  EXPECT_TRUE(run.readings.empty());
}

TEST(OptionMenu, EscDismissingTheMessageDoesNotEnd) {
  const RunResult run = RunHeadless("{Enter} x {Esc} 0");
  EXPECT_EQ(run.status, kExitScriptUsedUp);
  EXPECT_EQ(run.readings.size(), 1u);  // the life menu closed on the 0
}

TEST(OptionMenu, KeysTypedAheadOfAPick) {
  struct Case {
    const char* keys;  // at the life menu
    int status;
    std::vector<int> marked;
    std::size_t menus_closed;
  };
  const std::vector<Case> cases = {
      {"[10]", kExitScriptUsedUp, {1}, 1},
      {"[1{Esc}] 0", kExitScriptUsedUp, {1}, 1},  // the Esc is dropped
      {"[12{Esc}]", kExitNormal, {1}, 0},         // the 2 is dropped, Esc quits
      {"[123] 0", kExitScriptUsedUp, {1}, 1},
      {"[1 2] 0", kExitScriptUsedUp, {1}, 1},
      {"1 1 0", kExitScriptUsedUp, {1}, 1},
  };
  for (const Case& c : cases) {
    const RunResult run = RunHeadless(std::string("{Enter}") + c.keys);
    EXPECT_EQ(run.status, c.status) << c.keys;
    ASSERT_EQ(run.readings.size(), c.menus_closed) << c.keys;
    if (c.menus_closed == 0) continue;
    const LineMarks& marks = run.readings[0][PalmLine::kLife];
    for (int k = 1; k <= 7; ++k) {
      const bool yes =
          std::find(c.marked.begin(), c.marked.end(), k) != c.marked.end();
      EXPECT_EQ(marks[k - 1], yes ? Mark::kYes : Mark::kNo)
          << c.keys << " " << k;
    }
  }
}

TEST(OptionMenu, QuitRightAfterAPickClearsThePanel) {
  const RunResult run = RunHeadless("{Enter} [12{Esc}]");
  EXPECT_EQ(run.status, kExitNormal);
  // QuitProgram clears the viewport, which is the hand panel here.
  EXPECT_EQ(run.last().Pixel(100, 100), 0);
  EXPECT_EQ(run.last().Pixel(356, 100), 1);
}

}  // namespace
}  // namespace chirovista::testing
