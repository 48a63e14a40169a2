// What a terminal can do, as its terminfo entry says: colours, the
// alternate screen, a hidden cursor, wrapping off, bold and reverse, and
// the bytes for each; whether it takes UTF-8; how the picture is drawn.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace chirovista {

// How a terminal is given colours: none (text stays text, set apart by
// bold and reverse), 8 (the bright ones as what it has), 16, or 24-bit.
enum class TermColours { kNone, k8, k16, k24Bit };

// How the picture's cells are drawn: braille patterns of 2 x 4 dots, or
// blanks in one colour each, which every console font has.
enum class PictureGlyphs { kBraille, kBlanks };

struct TermCaps {
  TermColours colours = TermColours::k16;
  PictureGlyphs picture = PictureGlyphs::kBraille;
  bool utf8 = true;  // characters beyond ASCII go as UTF-8; else stand-ins
  // Each pair is what takes and gives back one mode; empty where the
  // terminal has no such mode.
  std::string enter_screen, leave_screen;  // the alternate screen
  std::string hide_cursor, show_cursor;
  std::string wrap_off, wrap_on;
  std::string clear;  // the whole screen, cursor home
  std::string plain;  // all attributes off
  std::string bold, reverse;
  std::array<std::string, 16> foreground, background;  // by SGR colour
  std::string move;                // the unexpanded cursor address (cup)
  bool last_cell_scrolls = false;  // so the last cell is left alone

  // The bytes that put the cursor at `row`, `column` (from 0).
  std::string MoveTo(int row, int column) const;
};

// Whether the terminal can place text at all (it has a cursor address).
bool CanPlaceText(const TermCaps& caps);

// The capabilities of the terminal `term` (TERM) with `colorterm`
// (COLORTERM) and the locale's `charset` ("UTF-8" or another), from the
// terminfo database; nullopt when it has no entry. `braille`, when given,
// overrides the picture's default (blanks on the Linux console, whose fonts
// have no braille; braille elsewhere).
std::optional<TermCaps> ReadTermCaps(const char* term, const char* colorterm,
                                     bool utf8, std::optional<bool> braille);

// The caps the tests paint with: ANSI 16 colours or none, no terminfo.
TermCaps AnsiCaps(TermColours colours);

}  // namespace chirovista
