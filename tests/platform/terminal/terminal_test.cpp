// The terminal edition's pure parts: a terminal's bytes as keys, the
// screen's cells as a terminal draws them, and what changed in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/text_form.h"
#include "platform/devices/key_script.h"
#include "platform/devices/keys.h"
#include "platform/ega/cp437.h"
#include "platform/ega/display.h"
#include "platform/terminal/term_caps.h"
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
      // The keypad's 5 with NumLock off: xterm's forms and the console's.
      {"\x1b[E\x1bOE\x1b[G\x1b[1;2E", "{KP5}{KP5}{KP5}{KP5}"},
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
      // Three bytes, one key: \u2265 is 242, and the x after it is x.
      {"\xe2\x89\xa5x", "{Code:242}x"},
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
  const TermCaps ansi = AnsiCaps(TermColours::k16);
  const TermPalette palette = PaletteOf(display);
  const TermLooks looks = LooksOf(screen, palette, ansi);
  const std::string all = PaintTerm(nullptr, looks, ansi);
  EXPECT_NE(all.find("\x1b[1;1H"), std::string::npos);
  TermScreen next = screen;
  next[static_cast<std::size_t>(2 * 80 + 4)].ch = U'B';
  const TermLooks next_looks = LooksOf(next, palette, ansi);
  // Yellow on blue (bright yellow, blue) at row 3, column 5.
  EXPECT_EQ(PaintTerm(&looks, next_looks, ansi),
            "\x1b[3;5H\x1b[0m\x1b[93m\x1b[44mB\x1b[0m");
  EXPECT_EQ(PaintTerm(&looks, looks, ansi), "");
  const TermCaps direct = AnsiCaps(TermColours::k24Bit);
  const TermLooks direct_looks = LooksOf(screen, palette, direct);
  EXPECT_EQ(PaintTerm(&direct_looks, LooksOf(next, palette, direct), direct),
            "\x1b[3;5H\x1b[0m\x1b[38;2;255;255;85m\x1b[48;2;0;0;170mB\x1b[0m");
}

// What a terminal shows after `bytes`: each cell's character and the SGR
// parameters in force when it was written. Enough of a terminal for what
// PaintTerm writes with the entries tested here.
struct Shown {
  std::array<std::pair<char32_t, std::string>, 2000> cells{};
  friend bool operator==(const Shown&, const Shown&) = default;
};
void Emulate(Shown& shown, std::string_view bytes) {
  std::string style;
  int at = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) {
        ++end;
      }
      const std::string params(bytes.substr(i + 2, end - i - 2));
      if (bytes[end] == 'm') {
        style = params.empty() || params == "0" ? "" : style + params + ";";
      } else if (bytes[end] == 'H') {
        const int row = std::stoi(params);
        const int col = std::stoi(params.substr(params.find(';') + 1));
        at = (row - 1) * 80 + col - 1;
      }
      i = end + 1;
    } else if (c == '\x1b') {
      i += bytes[i + 1] == '(' ? 3 : 2;  // a character set chosen
    } else if (static_cast<unsigned char>(c) < 0x20) {
      ++i;
    } else {
      std::size_t length = 1;
      while (i + length < bytes.size() &&
             (static_cast<unsigned char>(bytes[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      const std::vector<char32_t> points = DecodeUtf8(bytes.substr(i, length));
      shown.cells[static_cast<std::size_t>(at)] = {points.at(0), style};
      at = std::min(at + 1, (at / 80) * 80 + 79);
      i += length;
    }
  }
}

// The caps of the terminfo entries the tests name (Debian's ncurses-base).
TermCaps Caps(const char* term, const char* colorterm = nullptr) {
  auto caps = ReadTermCaps(term, colorterm, true, std::nullopt);
  EXPECT_TRUE(caps.has_value()) << term;
  return caps.value_or(AnsiCaps(TermColours::k16));
}

TEST(TermPaint, WhatChangesPaintedEqualsAllPainted) {
  // The first screen: text and a line on black; the second: its background
  // turned blue (colour 0's shown colour, as the menus set it), with one
  // word more. Every cell of colour 0 changed without its number changing.
  Display display;
  display.EnterGraphicsMode();
  display.SetColors(15, 0);
  display.ClearScreen();
  display.MoveCursor(5, 10);
  display.PutText("TITLE");
  display.DrawLine(0, 100, 300, 120, 15);
  const TermScreen first = ReadTermScreen(display);
  const TermPalette first_palette = PaletteOf(display);
  display.SetColors(14, 1);
  display.MoveCursor(7, 10);
  display.PutText("MENU");
  const TermScreen second = ReadTermScreen(display);
  const TermPalette second_palette = PaletteOf(display);
  for (const char* term : {"xterm-256color", "linux", "xterm-mono", "vt100"}) {
    const TermCaps caps = Caps(term);
    const TermLooks before = LooksOf(first, first_palette, caps);
    const TermLooks after = LooksOf(second, second_palette, caps);
    Shown by_changes;
    Emulate(by_changes, PaintTerm(nullptr, before, caps));
    Emulate(by_changes, PaintTerm(&before, after, caps));
    Shown whole;
    Emulate(whole, PaintTerm(nullptr, after, caps));
    EXPECT_TRUE(by_changes == whole) << term;
  }
}

TEST(TermCaps, WhatEachEntryHas) {
  struct Case {
    const char* term;
    const char* colorterm;
    TermColours colours;
    bool alternate_screen;
    bool hidden_cursor;
    PictureGlyphs picture;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", nullptr, TermColours::k16, true, true,
       PictureGlyphs::kBraille},
      {"xterm-256color", "truecolor", TermColours::k24Bit, true, true,
       PictureGlyphs::kBraille},
      {"screen", nullptr, TermColours::k8, true, true, PictureGlyphs::kBraille},
      {"tmux", nullptr, TermColours::k8, true, true, PictureGlyphs::kBraille},
      // The console: no alternate screen, no bright backgrounds, no braille
      // in its fonts.
      {"linux", nullptr, TermColours::k8, false, true, PictureGlyphs::kBlanks},
      {"vt100", nullptr, TermColours::kNone, false, false,
       PictureGlyphs::kBraille},
      {"xterm-mono", "truecolor", TermColours::kNone, true, false,
       PictureGlyphs::kBraille},
  };
  for (const Case& c : cases) {
    const TermCaps caps = Caps(c.term, c.colorterm);
    EXPECT_EQ(caps.colours, c.colours) << c.term;
    EXPECT_EQ(!caps.enter_screen.empty(), c.alternate_screen) << c.term;
    EXPECT_EQ(!caps.leave_screen.empty(), c.alternate_screen) << c.term;
    EXPECT_EQ(!caps.hide_cursor.empty(), c.hidden_cursor) << c.term;
    EXPECT_EQ(caps.picture, c.picture) << c.term;
    EXPECT_TRUE(CanPlaceText(caps)) << c.term;
    EXPECT_EQ(caps.MoveTo(2, 4), "\x1b[3;5H") << c.term;  // no padding
  }
  EXPECT_FALSE(CanPlaceText(Caps("dumb")));
  EXPECT_FALSE(ReadTermCaps("no-such-terminal", nullptr, true, std::nullopt));
  // Braille asked for on the console; none without UTF-8.
  EXPECT_EQ(ReadTermCaps("linux", nullptr, true, true)->picture,
            PictureGlyphs::kBraille);
  EXPECT_EQ(ReadTermCaps("xterm-256color", nullptr, false, true)->picture,
            PictureGlyphs::kBlanks);
  EXPECT_TRUE(LocaleIsUtf8(nullptr, nullptr, nullptr));
  EXPECT_TRUE(LocaleIsUtf8("", "C", "de_DE.ISO-8859-1"));
  EXPECT_TRUE(LocaleIsUtf8(nullptr, nullptr, "en_US.utf8"));
  EXPECT_FALSE(LocaleIsUtf8(nullptr, "de_DE.ISO-8859-1", "en_US.UTF-8"));
  EXPECT_FALSE(LocaleIsUtf8(nullptr, nullptr, "en_US"));
}

// The drawn hand's fill (9) with a plain line (15) and the highlighted one
// (2), as the picture shows them, and a text cell on blue.
struct Hand {
  TermScreen screen;
  TermPalette palette;
};
Hand HandScreen() {
  Display display;
  display.EnterGraphicsMode();
  display.SetColors(14, 1);
  display.ClearScreen();
  display.SetViewport(0, 0, 355, 349, 9, 15);
  display.DrawLine(40, 100, 200, 100, 15);
  display.DrawLine(40, 200, 200, 200, 2);
  display.ResetViewport();
  display.MoveCursor(3, 50);
  display.PutText("LIFE");
  return {ReadTermScreen(display, PictureGlyphs::kBraille), PaletteOf(display)};
}

TEST(TermPaint, WithoutColoursTheHighlightStandsApart) {
  const TermCaps mono = Caps("xterm-mono");
  const Hand hand = HandScreen();
  const TermLooks looks = LooksOf(hand.screen, hand.palette, mono);
  const auto look = [&looks](int y, int col) {
    return looks[static_cast<std::size_t>(y / 14 * 80 + col - 1)];
  };
  const std::string plain_line = look(100, 10).style;
  const std::string highlighted = look(200, 10).style;
  EXPECT_NE(plain_line, highlighted);
  EXPECT_EQ(highlighted.find(mono.reverse), mono.plain.size()) << highlighted;
  EXPECT_EQ(plain_line.find(mono.reverse), std::string::npos) << plain_line;
  for (const TermLook& l : looks) {
    EXPECT_EQ(l.style.find("\x1b[3"), std::string::npos) << "a colour";
  }
}

TEST(TermPaint, EightColoursHaveNoBrightBackground) {
  const TermCaps linux = Caps("linux");
  const Hand hand = HandScreen();
  const TermLooks looks = LooksOf(hand.screen, hand.palette, linux);
  for (const TermLook& l : looks) {
    EXPECT_EQ(l.style.find("\x1b[10"), std::string::npos) << l.style;
    EXPECT_EQ(l.style.find("\x1b[9"), std::string::npos) << l.style;
  }
  // Yellow text: bold (bright on the console) brown.
  EXPECT_EQ(looks[2 * 80 + 49].style,
            linux.plain + linux.bold + "\x1b[33m\x1b[44m");
}

TEST(TermScreen, TheConsolesPictureInBlanks) {
  Display display;
  display.EnterGraphicsMode();
  display.SetViewport(0, 0, 355, 349, 9, 15);
  // Thin lines across rows 8 (y 98-111) and 10.
  display.DrawLine(40, 99, 200, 101, 2);
  display.DrawLine(40, 127, 200, 129, 15);
  display.ResetViewport();
  const TermScreen screen = ReadTermScreen(display, PictureGlyphs::kBlanks);
  const auto at = [&screen](int row, int col) {
    return screen[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
  };
  EXPECT_EQ(at(8, 10), (TermCell{U' ', 7, 2}));  // the lines kept, thicker
  EXPECT_EQ(at(10, 10), (TermCell{U' ', 7, 15}));
  // The fill alone is the font's full block, as text.
  EXPECT_EQ(at(5, 10), (TermCell{U'\u2588', 9, 9}));
  for (const TermCell& cell : screen) {
    EXPECT_FALSE(cell.ch >= 0x2800 && cell.ch <= 0x28FF) << "braille";
  }
  // Without UTF-8: ASCII stand-ins.
  TermCaps ascii = AnsiCaps(TermColours::k16);
  ascii.utf8 = false;
  const std::string paint =
      PaintTerm(nullptr, LooksOf(screen, PaletteOf(display), ascii), ascii);
  for (const char c : paint) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
  EXPECT_EQ(AsciiStandIn(U'\u2554'), '+');
  EXPECT_EQ(AsciiStandIn(U'\u2550'), '=');
  EXPECT_EQ(AsciiStandIn(U'\u2580'), '#');
  EXPECT_EQ(AsciiStandIn(U'\u00e9'), '?');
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
