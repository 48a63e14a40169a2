// What every edition says at a wait: the rows that changed, a new screen
// whole after its picture's name, and the signs for a key that changed
// nothing.
#include "platform/core/narrator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/screen_news.h"
#include "platform/devices/keys.h"

namespace chirovista {
namespace {

// 25 rows of screen text, the given ones first.
std::string Screen(std::vector<std::string> rows) {
  std::string text;
  rows.resize(25);
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(ScreenNews, TheRowsThatChangedOrAWholeNewScreen) {
  const auto screen = [](std::vector<std::string> rows) {
    return ReadWordRows(Screen(std::move(rows)));
  };
  const WordRows menu =
      screen({"", "\u2554\u2550\u2550\u2557  MENU  \u2551", "  1) ONE",
              "  2) TWO", "\u2588\u2588\u2588", "  CHOOSE"});
  EXPECT_EQ(menu.size(), 4U);  // the row of blocks holds no words
  EXPECT_EQ(menu.at(2), "MENU");

  const WordRows refused =
      screen({"", "  MENU", "  1) ONE", "  2) TWO", "", "  INVALID OPTION"});
  const ScreenChange small = ScreenNews(menu, refused);
  EXPECT_FALSE(small.new_screen);
  EXPECT_EQ(small.lines, (std::vector<std::string>{"INVALID OPTION"}));

  const WordRows other = screen({"  RUN IT AGAIN?!", "", "  (Y/N)"});
  const ScreenChange whole = ScreenNews(menu, other);
  EXPECT_TRUE(whole.new_screen);
  EXPECT_EQ(whole.lines, (std::vector<std::string>{"RUN IT AGAIN?!", "(Y/N)"}));
  EXPECT_TRUE(ScreenNews(other, other).lines.empty());
}

// A word of one sign repeated only decorates: a listener hears "LIFE", not
// a count of stars.
TEST(ScreenNews, RunsOfOneSignAreLeftOut) {
  struct Case {
    std::string row;
    std::string words;
  };
  const std::vector<Case> cases = {
      {std::string(37, '*') + " LIFE " + std::string(37, '*'), "LIFE"},
      {"\u2551 0) EXIT .... TO NEXT SCREEN   \u2551", "0) EXIT TO NEXT SCREEN"},
      {"==== (A) ---- (B) \u00b0\u00b0\u00b0", "(A) (B)"},
      // Within a word, or twice only, a sign is the text's own.
      {" FINISHED.....FINISHED", "FINISHED.....FINISHED"},
      {"<I> FOR INFO.... <ENTER>", "<I> FOR INFO.... <ENTER>"},
      {"** NOTE ** !!", "** NOTE ** !!"},
  };
  for (const Case& c : cases) {
    const WordRows rows = ReadWordRows(Screen({c.row}));
    ASSERT_TRUE(rows.contains(1)) << c.row;
    EXPECT_EQ(rows.at(1), c.words);
  }
}

// A row holds words when it holds a letter or a number of any script, as
// code page 437 has them; its symbols alone are no words.
TEST(ScreenNews, LettersAndNumbersOfEveryScriptAreWords) {
  struct Case {
    const char* row;
    bool words;
  };
  const Case cases[] = {
      {"\u00e9", true},         {"\u00aa", true},
      {"\u00ba", true},         {"\u00b5", true},
      {"\u00b2", true},         {"\u207f", true},
      {"\u00bd", true},         {"\u03a9", true},
      {"\u0192", true},         {"\u00f7", false},
      {"\u00d7", false},        {"\u00b1 \u00b0", false},
      {"\u00a3 \u2264", false}, {"\u263a \u2665", false},
  };
  for (const Case& c : cases) {
    const WordRows rows = ReadWordRows(Screen({c.row}));
    EXPECT_EQ(rows.contains(1), c.words) << c.row;
  }
}

const std::vector<ScreenPicture> kPictures = {
    {"LIFE-LINE MENU", "The drawn left hand, with the life line highlighted"}};

TEST(Narrator, ANewScreenIsSaidWholeAfterItsPicture) {
  Narrator narrator(kPictures);
  KeyBuffer keys;
  const Telling first =
      narrator.Tell(Screen({"  LIFE-LINE MENU", "  1) LONG", "  2) SHORT", "",
                            "  CHOOSE 1-2"}),
                    keys);
  EXPECT_TRUE(first.new_screen);
  EXPECT_EQ(first.picture, kPictures[0].name);
  EXPECT_EQ(first.screen_title, "LIFE-LINE MENU");
  EXPECT_EQ(first.Said(),
            (std::vector<std::string>{kPictures[0].name, "LIFE-LINE MENU",
                                      "1) LONG", "2) SHORT", "CHOOSE 1-2"}));
  EXPECT_EQ(first.rows.size(), 4U);

  // A pick that changes one row says that row alone, without the picture.
  keys.Push(Key::Char('1'));
  keys.TakeWaitText();
  const Telling pick = narrator.Tell(Screen({"  LIFE-LINE MENU", "* 1) LONG",
                                             "  2) SHORT", "", "  CHOOSE 1-2"}),
                                     keys);
  EXPECT_FALSE(pick.new_screen);
  EXPECT_EQ(pick.Said(), (std::vector<std::string>{"* 1) LONG"}));
}

TEST(Narrator, AKeyThatChangesNothingIsSaidToBeHeard) {
  const std::string menu =
      Screen({"  LIFE-LINE MENU", "* 1) LONG", "  2) SHORT"});
  const std::string title = Screen({"  CHIROVISTA", "  PRESS ENTER"});
  struct Case {
    std::string screen;
    Key key;
    std::string sign;
  };
  const Case cases[] = {
      {menu, Key::Char('1'), "1 already taken"},
      // Still offered: read and dropped by a pick's look-ahead, not taken.
      {menu, Key::Char('2'), "2 ignored"},
      {menu, Key::Char('0'), "0 ignored"},
      {menu, Key::Char('x'), "X ignored"},
      {menu, Key::Char(kEnter), "Enter ignored"},
      {menu, Key::Char(' '), "Space ignored"},
      {menu, KeyOf(ExtendedKey::kF1), "F1 ignored"},
      {menu, Key::Char(0x82), "\u00e9 ignored"},
      {title, Key::Char('1'), "1 ignored"},  // no menu: no pick to take
  };
  for (const Case& c : cases) {
    Narrator narrator(kPictures);
    KeyBuffer keys;
    narrator.Tell(c.screen, keys);
    keys.Push(c.key);
    // Heard once the program has read it, not while it waits unread.
    EXPECT_TRUE(narrator.Tell(c.screen, keys).Said().empty()) << c.sign;
    keys.TakePollText();
    const Telling again = narrator.Tell(c.screen, keys);
    EXPECT_EQ(again.Said(), (std::vector<std::string>{c.sign})) << c.sign;
    // Nothing new and no key: nothing to say.
    EXPECT_TRUE(narrator.Tell(c.screen, keys).Said().empty());
  }
}

// The reader is left on the row that asks for a key: a braille display that
// follows the cursor shows it, a voice says it last.
TEST(Narrator, TheRowThatAsksForAKeyComesLast) {
  Narrator narrator(kPictures);
  const Telling title = narrator.Tell(
      Screen({"  AN ANALYSIS", "  <I> FOR INFO <ENTER> TO GO ON", "  V 1.0"}));
  EXPECT_EQ(title.asking_row, 2);
  EXPECT_EQ(title.Said(),
            (std::vector<std::string>{"AN ANALYSIS", "V 1.0",
                                      "<I> FOR INFO <ENTER> TO GO ON"}));
  // Without a key in brackets, the lowest row asks (a menu's prompt).
  const Telling menu = narrator.Tell(Screen(
      {"  LIFE-LINE MENU", "  1) LONG", "", "  CHOOSE", "  THEN EXIT!"}));
  EXPECT_EQ(menu.asking, "THEN EXIT!");
  EXPECT_EQ(menu.Said().back(), "THEN EXIT!");
  // The whole screen again, for one who starts to listen: as a new one.
  EXPECT_EQ(menu.Whole(),
            (std::vector<std::string>{kPictures[0].name, "LIFE-LINE MENU",
                                      "1) LONG", "CHOOSE", "THEN EXIT!"}));
}

TEST(TextForm, EachLineInTheFormItsReaderTakes) {
  struct Case {
    const char* shown;
    LineForm form;
    const char* formed;
  };
  const Case cases[] = {
      {"\u2191 BRACELETS", LineForm::kUtf8Text, "\u2191 BRACELETS"},
      {"\u2191 BRACELETS", LineForm::kAsciiText, "^ BRACELETS"},
      {"\u2191 BRACELETS", LineForm::kSpoken, "BRACELETS"},
      {"\u00e9 ignored \u2554\u2550", LineForm::kAsciiText, "? ignored +="},
      {"HL & LL", LineForm::kAsciiText, "HL & LL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineInForm(c.shown, c.form), c.formed) << c.shown;
  }
  EXPECT_EQ(TextFormOfLocale(nullptr, nullptr, "de_DE.ISO-8859-1"),
            LineForm::kAsciiText);
  EXPECT_EQ(TextFormOfLocale(nullptr, nullptr, "de_DE.UTF-8"),
            LineForm::kUtf8Text);
}

TEST(Narrator, SignsThatCarryMeaningAreSpokenAsWords) {
  struct Case {
    const char* shown;
    const char* spoken;
  };
  const Case cases[] = {
      {"2) HL & LL SEPERATED AT START", "2) HL and LL SEPERATED AT START"},
      {"ONLY 0 THROUGH MAXIMUM OPTION # ARE ACCEPTABLE",
       "ONLY 0 THROUGH MAXIMUM OPTION number ARE ACCEPTABLE"},
      {"because #1 describes", "because number 1 describes"},
      {"A&B", "A and B"},
      {"HL IS CURVED, LONG (A) - 50%", "HL IS CURVED, LONG (A) - 50%"},
      {"\u00e9 ignored", "\u00e9 ignored"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpokenLine(c.shown), c.spoken);
}

}  // namespace
}  // namespace chirovista
