// The terminal edition's pure parts: a terminal's bytes as keys, the
// screen's cells as a terminal draws them, and what changed in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/key_script.h"
#include "platform/devices/keys.h"
#include "platform/ega/display.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/terminal_screen.h"

namespace chirovista {
namespace {

std::string Names(const std::vector<Key>& keys) {
  std::string names;
  for (const Key& key : keys) names += KeyName(key);
  return names;
}

TEST(TermKeys, BytesAsThePcsKeys) {
  struct Case {
    std::string bytes;
    std::string keys;  // in key script notation
  };
  const std::vector<Case> cases = {
      {"a1P", "a1P"},
      {"\r", "{Enter}"},
      {"\n", "{Enter}"},
      {"\r\n", "{Enter}"},  // one Enter from a terminal that sends both
      {"\x7f", "{Backspace}"},
      {"\t", "{Tab}"},
      {"\x03\x1a", "{Ctrl-C}{Ctrl-Z}"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "{Up}{Down}{Right}{Left}"},
      {"\x1bOA\x1b[H\x1b[F\x1bOH\x1bOF", "{Up}{Home}{End}{Home}{End}"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~",
       "{Ins}{Del}{PgUp}{PgDn}{Home}{End}"},
      {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~", "{F1}{F4}{F5}{F6}{F10}"},
      {"\x1b[[A\x1b[[E", "{F1}{F5}"},  // the Linux console
      {"\x1b[1;5A", "{Up}"},           // with a modifier: the key itself
      {"\x1bq\x1b"
       "1",
       "{Scan:16}{Scan:120}"},                 // Alt+Q, Alt+1
      {"\x1b[99~x", "x"},                      // a sequence no key has
      {"\x1b[Z\x1b\t", "{Scan:15}{Scan:15}"},  // Shift+Tab, xterm's and linux's
      {"\x1bOt\x1bOu\x1bOv\x1bOl\x1bOw\x1bOx",
       "{F5}{F6}{F7}{F8}{F9}{F10}"},          // vt100's F5-F10
      {"\x1b[5;3~\x1b[15;2~", "{PgUp}{F5}"},  // modified: the key itself
      // Numbers too long for any key are no key, and no overflow.
      {"\x1b[1234567890123456789012345~a", "a"},
      {"\x1b[0000000000000000000000001Ab", "b"},
      {"\x1b[21;1234567890123456789012345~", "{F10}"},
      {"\xc3\xa9", "{Code:130}"},  // é in UTF-8 is code page 437's 130
      {"\xe2\x82\xac", ""},        // the euro sign is not in it
  };
  for (const Case& c : cases) {
    TermKeyDecoder decoder;
    decoder.Feed(c.bytes);
    EXPECT_EQ(Names(decoder.Take(true)), c.keys) << c.keys;
  }
}

TEST(TermKeys, AnEscWaitsForTheRestOfItsSequence) {
  TermKeyDecoder decoder;
  decoder.Feed("x\x1b");
  EXPECT_EQ(Names(decoder.Take(false)), "x");
  EXPECT_TRUE(decoder.waiting());
  decoder.Feed("[");
  EXPECT_EQ(Names(decoder.Take(false)), "");
  decoder.Feed("A");
  EXPECT_EQ(Names(decoder.Take(false)), "{Up}");
  EXPECT_FALSE(decoder.waiting());
  // Nothing more came in time: Esc alone.
  decoder.Feed("\x1b");
  EXPECT_EQ(Names(decoder.Take(false)), "");
  EXPECT_EQ(Names(decoder.Take(true)), "{Esc}");
  // Half of a UTF-8 character waits too.
  decoder.Feed("\xc3");
  EXPECT_EQ(Names(decoder.Take(false)), "");
  decoder.Feed("\xa9");
  EXPECT_EQ(Names(decoder.Take(false)), "{Code:130}");
}

TEST(TermScreen, TextIsTextThePictureBraille) {
  Display display;
  display.EnterGraphicsMode();
  // The background is colour 0, which the palette shows as blue.
  display.SetColors(14, 1);
  display.ClearScreen();
  display.MoveCursor(3, 5);
  display.PutText("HAND");
  display.DrawLine(0, 0, 7, 0, 15);  // row 1, column 1: a line at its top
  const TermScreen screen = ReadTermScreen(display);
  const auto at = [&screen](int row, int col) {
    return screen[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
  };
  EXPECT_EQ(at(3, 5), (TermCell{U'H', 14, 0}));
  EXPECT_EQ(at(3, 8), (TermCell{U'D', 14, 0}));
  // The line fills the top dots of both halves, over the fill.
  EXPECT_EQ(at(1, 1),
            (TermCell{static_cast<char32_t>(0x2800 + 0x01 + 0x08), 15, 0}));

  // Only what changed is drawn again.
  const TermPalette palette = PaletteOf(display);
  const std::string all = PaintTerm(nullptr, screen, palette, TermColours::k16);
  EXPECT_NE(all.find("\x1b[1;1H"), std::string::npos);
  TermScreen next = screen;
  next[static_cast<std::size_t>(2 * 80 + 4)].ch = U'B';
  const std::string change =
      PaintTerm(&screen, next, palette, TermColours::k16);
  // Yellow on blue (bright yellow, blue) at row 3, column 5.
  EXPECT_EQ(change, "\x1b[3;5H\x1b[0;93;44mB\x1b[0m");
  EXPECT_EQ(PaintTerm(&screen, screen, palette, TermColours::k16), "");
  EXPECT_EQ(PaintTerm(&screen, next, palette, TermColours::k24Bit),
            "\x1b[3;5H\x1b[0;38;2;255;255;85;48;2;0;0;170mB\x1b[0m");
}

TEST(TermScreen, TheSixteenColoursStayApart) {
  // The EGA's default palette, colour by colour, to the 16 SGR colours.
  const std::vector<int> sgr = {0, 4,  2,  6,  1, 5,  3,  7,
                                8, 12, 10, 14, 9, 13, 11, 15};
  Display display;
  const TermPalette palette = PaletteOf(display);
  for (std::size_t c = 0; c < 16; ++c) {
    EXPECT_EQ(NearestSgrColour(palette[c]), sgr[c]) << "colour " << c;
  }
}

}  // namespace
}  // namespace chirovista
