// The title screen and the help pages, read from the trace's text and pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "flow/help_texts.h"
#include "flow/title_banner.h"
#include "flow/title_screen.h"
#include "platform/devices/run_control.h"
#include "platform/ega/cp437.h"
#include "support/headless_run.h"

namespace chirovista::testing {
namespace {

struct Placed {
  int row;
  int col;
  std::string text;
};

// What each finished page reads, as the user sees it.
const std::vector<std::vector<Placed>>& ExpectedPages() {
  static const std::vector<std::vector<Placed>> pages = {
      {{6, 14, "On the left of the screen will be a representation of"},
       {7, 14, "your left hand, and the LINES you are reading will be"},
       {8, 14, "added to it as you progress with the screens(LINES)."},
       {10, 14, "On the right of the screen will be the descriptions"},
       {11, 14, "for the particular line you are looking at."},
       {13, 14, "At the beginning of each description there"},
       {14, 14, "is a number, the number is used to choose that"},
       {15, 14, "particular line description. More than one is O.K."},
       {19, 14, "ONLY 0 THROUGH MAXIMUM OPTION # ARE ACCEPTABLE ENTRIES"},
       {20, 14, "ALL OTHER KEYS WILL BE REJECTED. i.e. <ENTER> <SPACE>."},
       {21, 14, "FOLLOW OPTIONS IN MENUS!"}},
      {{5, 28, "HOW TO USE THE CHIROVISTA !"},
       {7, 4,
        "1. Compare the line on your hand that is corresponding to the line"},
       {8, 4, "   on the screen."},
       {10, 4,
        "2. Identify all the characteristics of that line by selecting the"},
       {11, 4, "   option number(s) that correspond to YOUR line."},
       {13, 4, "5. You are allowed to enter more than one option."},
       {15, 4,
        "6. After you enter the option number, that particular number will be "
        "erased."},
       {17, 4,
        "8. Enter \"0\" to continue to the next screen for reading the next "
        "LINE."}},
      {{4, 16, "THIS IS AN EXAMPLE OF HOW TO USE THE CHIROVISTA."},
       {6, 4,
        "If the life line is LONG and WAVERY and also has a CROSS on it:"},
       {7, 4, ""},  // the rule under row 6, checked on its own
       {9, 4,
        "Assume that you have identified the life line and all the above"},
       {10, 4, "3 characteristics on your hand."},
       {14, 4, ""},  // the double rule, checked on its own
       {12, 4,
        "Now enter the option number 1 followed by number 4 and 7, then \"0\" "
        "(EXIT)."},
       {16, 4, "Number 1 = 1) LONG AND CLEARLY MARKED. "},
       {17, 4,
        "The reason for entering number 1 is because #1 describes one of the"},
       {18, 4,
        "characteristics of THE LIFE LINE --- LONG. So the same logic applies"},
       {19, 4, "to identification 4 and 7."}},
      {{5, 10, "After finishing the input, you come to the final stage,"},
       {6, 10, "the output! This version outputs to a printer OR screen."},
       {7, 10, "You choose from <Printer>, <Screen>, <Run again> or"},
       {8, 10, "<Esc to Quit>. You can ONLY choose SCREEN THEN PRINTER,"},
       {9, 10, "not PRINTER THEN SCREEN sequences."},
       {11, 10, "You can <Esc> to quit the program at the menus."}},
  };
  return pages;
}

std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

int CellColour(const Snapshot& s, int row, int col) {
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int p = s.Pixel((col - 1) * 8 + x, (row - 1) * 14 + y);
      if (p != 0) return p;
    }
  }
  return 0;
}

// Every row that no text was placed on stays empty.
void ExpectOnly(const Snapshot& page, const std::vector<Placed>& texts, int n) {
  for (int row = 1; row <= 25; ++row) {
    if (row == 2 || row == 22 || row == 24) continue;
    bool placed = false;
    for (const Placed& t : texts) placed |= t.row == row;
    if (!placed) {
      EXPECT_EQ(page.Row(row), std::string(80, ' '))
          << "page " << n << " row " << row;
    }
  }
}

// Help page n of a run that typed i, then Enter on each page.
const Snapshot& HelpPage(const RunResult& run, int n) {
  return n == 1 ? run.After("i") : run.After("{Enter}", n - 1);
}

TEST(HelpPages, FivePagesInOrderThenTheReadingScreen) {
  const RunResult run = RunHeadless("i{Enter}{Enter}{Enter}{Enter}{Enter}");
  ASSERT_EQ(run.screens.size(), 8u);  // prompt, 5 pages, life menu, end
  for (int n = 1; n <= 5; ++n) {
    const Snapshot& page = HelpPage(run, n);
    EXPECT_EQ(page.Row(2), Repeat("═", 80)) << n;
    EXPECT_EQ(page.Row(22), Repeat("═", 80)) << n;
    EXPECT_EQ(page.Cells(24, 31, 49), "<ENTER> TO CONTINUE") << n;
    EXPECT_EQ(CellColour(page, 2, 5), 4);
    EXPECT_EQ(CellColour(page, 24, 32), 2);
    EXPECT_EQ(page.palette[0], 1);
    if (n == 5) continue;
    for (const Placed& t : ExpectedPages()[n - 1]) {
      const std::string expected =
          n == 3 && t.row == 7 ? Repeat("─", 63) : t.text;
      const int length =
          n == 3 && t.row == 7 ? 63 : static_cast<int>(t.text.size());
      EXPECT_EQ(page.Cells(t.row, t.col, t.col + length - 1), expected)
          << "page " << n << " row " << t.row;
      EXPECT_EQ(page.Cells(t.row, 1, t.col - 1), std::string(t.col - 1, ' '));
    }
    ExpectOnly(page, ExpectedPages()[n - 1], n);
  }
  // Page 3: the inserted pieces are white, the rest yellow.
  const Snapshot& three = HelpPage(run, 3);
  EXPECT_EQ(three.Cells(14, 4, 68), Repeat("═", 65));
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{6, 24},
                                                                 {6, 33},
                                                                 {6, 55},
                                                                 {10, 4},
                                                                 {12, 32},
                                                                 {12, 53},
                                                                 {12, 59},
                                                                 {17, 35},
                                                                 {18, 41},
                                                                 {19, 22},
                                                                 {19, 28}}) {
    EXPECT_EQ(CellColour(three, row, col), 15) << row << "," << col;
  }
  EXPECT_EQ(CellColour(three, 6, 4), 14);
  EXPECT_EQ(CellColour(three, 19, 4), 14);
  EXPECT_EQ(CellColour(HelpPage(run, 1), 19, 14), 7);

  // Page 5: the notice, its yellow USE and four centred white lines.
  const Snapshot& five = HelpPage(run, 5);
  EXPECT_EQ(five.Cells(8, 14, 21), "you USE ");
  EXPECT_EQ(CellColour(five, 8, 18), 14);
  EXPECT_EQ(CellColour(five, 8, 14), 7);
  EXPECT_EQ(CellColour(five, 6, 14), 7);
  for (int row = 13; row <= 16; ++row) {
    const std::string line = five.Row(row);
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos) << row;
    EXPECT_LE(std::abs(static_cast<int>(first) - static_cast<int>(79 - last)),
              1)
        << row;
    EXPECT_EQ(CellColour(five, row, static_cast<int>(first) + 1), 15);
  }
  EXPECT_NE(five.Row(13).find("CHIROVISTA"), std::string::npos);

  // After page 5: the reading screen, and no info prompt again.
  const Snapshot& reading = run.After("{Enter}", 5);
  EXPECT_EQ(reading.Cells(4, 56, 69), "LIFE-LINE MENU");
  EXPECT_EQ(reading.Pixel(100, 100), 9);
}

TEST(HelpPages, OnlyEnterTurnsAPageAndEscEndsOnAnyPage) {
  const RunResult run = RunHeadless("I a 7 {Space} {Up} {Tab} {Enter}");
  ASSERT_EQ(run.screens.size(), 9u);
  for (const char* key : {"a", "7", "{Space}", "{Up}", "{Tab}"}) {
    EXPECT_EQ(run.After(key).pixels, run.After("I").pixels) << key;
  }
  EXPECT_EQ(run.After("{Enter}").Cells(5, 28, 54),
            "HOW TO USE THE CHIROVISTA !");

  for (int page = 1; page <= 5; ++page) {
    std::string script = "I";
    for (int i = 1; i < page; ++i) script += "{Enter}";
    const RunResult esc = RunHeadless(script + "{Esc}");
    EXPECT_EQ(esc.status, kExitNormal) << page;
    EXPECT_TRUE(esc.readings.empty());
    for (int y = 0; y < 350; y += 5) {
      for (int x = 0; x < 640; x += 5)
        ASSERT_EQ(esc.last().Pixel(x, y), 0) << page;
    }
    EXPECT_EQ(esc.last().palette[0], 1);
  }
}

TEST(TitleScreen, BoxesTextsAndTheFloodAroundThem) {
  const RunResult run = RunHeadless("");
  const Snapshot& s = run.screens.front();
  auto row_is = [&](int row, int colour) {
    for (int y = (row - 1) * 14; y < row * 14; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (s.Pixel(x, y) != colour) return false;
      }
    }
    return true;
  };
  for (int row : {1, 2, 3, 4, 5, 20, 24, 25})
    EXPECT_TRUE(row_is(row, 9)) << row;
  // The insides keep colour 0 around their texts: nothing leaked in.
  auto inside_has = [&](int row1, int row2, int col1, int col2, int colour) {
    for (int y = (row1 - 1) * 14; y < row2 * 14; ++y) {
      for (int x = (col1 - 1) * 8; x < col2 * 8; ++x) {
        if (s.Pixel(x, y) == colour) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(inside_has(7, 18, 21, 60, 9));
  EXPECT_FALSE(inside_has(22, 22, 10, 70, 9));
  EXPECT_EQ(s.Cells(16, 35, 45), "AN ANALYSIS");
  EXPECT_EQ(CellColour(s, 16, 35), 14);
  EXPECT_EQ(s.Cells(18, 21, 60), "  <I> FOR INFO.... <ENTER> TO CONTINUE  ");
  EXPECT_EQ(CellColour(s, 18, 23), 15);
  EXPECT_EQ(s.Cells(22, 10, 17), "[V 1.0B]");
  EXPECT_EQ(s.Cells(22, 66, 70), "[EGA]");
  EXPECT_EQ(s.Cells(22, 28, 53), "SCREEN AND PRINTER VERSION");
  EXPECT_EQ(CellColour(s, 22, 28), 2);
  EXPECT_EQ(CellColour(s, 22, 10), 14);
  // The frames stand in green; their outer halves border the flood, and
  // their cells read as the frame's characters all the same.
  EXPECT_EQ(s.Cells(6, 20, 20), "╔");
  EXPECT_EQ(s.Cells(22, 9, 9), "║");
  EXPECT_EQ(s.Cells(22, 71, 71), "║");
  EXPECT_EQ(s.Pixel(19 * 8 + 3, 5 * 14 + 7),
            2);  // top-left corner of the title box
  EXPECT_EQ(s.Pixel(8 * 8 + 3, 21 * 14 + 7), 2);  // the version box's left side
  EXPECT_EQ(s.Pixel(70 * 8 + 3, 21 * 14 + 7), 2);  // its right side, column 71
  EXPECT_EQ(s.Pixel(71 * 8 + 4, 21 * 14 + 7), 9);  // and the flood beyond it
  // Row 17: the separator's double rule between the sides.
  EXPECT_EQ(s.Cells(17, 21, 60), Repeat("═", 40));
  // The banner: two words of block letters, yellow, centred on column 40.
  for (int row : {8, 9, 10}) {
    EXPECT_EQ(s.Cells(row, 21, 28), std::string(8, ' '));
    EXPECT_EQ(s.Cells(row, 52, 60), std::string(9, ' '));
  }
  EXPECT_NE(s.Cells(8, 29, 29), " ");
  EXPECT_NE(s.Cells(12, 23, 23), " ");
  EXPECT_EQ(CellColour(s, 8, 29), 14);
  for (int row : {12, 13, 14}) EXPECT_EQ(s.Cells(row, 58, 60), "   ");
}

}  // namespace
}  // namespace chirovista::testing

namespace chirovista {
namespace {

TEST(HelpTexts, EveryTextFitsItsRow) {
  for (const auto& page : kHelpPages) {
    for (const PageText& t : page) {
      const int length =
          t.repeat > 1 ? t.repeat : static_cast<int>(t.text.size());
      EXPECT_GE(t.row, 1);
      EXPECT_LE(t.row, 25);
      EXPECT_GE(t.col, 1);
      EXPECT_LE(t.col + length - 1, 80) << t.text;
      EXPECT_LT(t.colour, 16);
    }
  }
  for (const BannerLetter& letter : kBannerLetters) {
    for (std::string_view row : letter.rows) {
      EXPECT_EQ(Utf8ToCp437(row).size(), 5u) << letter.letter;
    }
  }
  EXPECT_EQ(BannerRow(kBannerFirstWord, 0).size(), 23u);   // columns 29-51
  EXPECT_EQ(BannerRow(kBannerSecondWord, 0).size(), 35u);  // columns 23-57
}

}  // namespace
}  // namespace chirovista
