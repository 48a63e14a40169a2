// The EGA screen as a terminal's 80 x 25 character cells: text as its
// characters in their colours, the picture as braille patterns or blanks,
// how a terminal of given capabilities shows each cell, and the bytes that
// bring it from one such screen to the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ega/display.h"
#include "platform/terminal/term_caps.h"

namespace chirovista {

// One terminal cell: what it shows, in which of the screen's 16 colours.
struct TermCell {
  char32_t ch = U' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

using TermScreen =
    std::array<TermCell, std::size_t{Display::kRows} * Display::kColumns>;

// The terminal cells of `display`. A cell that is one glyph of the font is
// that character in the glyph's colour over the cell's other colour; any
// other cell is drawing: with braille, a pattern of its 2 x 4 parts that
// hold its second colour over its most common one; with blanks, a blank in
// its second colour where it has one (so thin lines stay), else its fill.
TermScreen ReadTermScreen(const Display& display,
                          PictureGlyphs picture = PictureGlyphs::kBraille);

// The colours of a screen, as the palette shows them.
using TermPalette = std::array<Rgb, 16>;
TermPalette PaletteOf(const Display& display);

// A cell as the terminal is told to show it: its character and the bytes
// that set its attributes and colours. Two cells look alike when the
// terminal shows them alike, whatever colour numbers gave them.
struct TermLook {
  char32_t ch = U' ';
  std::string style;
  friend bool operator==(const TermLook&, const TermLook&) = default;
};
using TermLooks =
    std::array<TermLook, std::size_t{Display::kRows} * Display::kColumns>;

// How `caps` shows `screen` in the colours of `palette`. Without colours a
// cell darker than its background is reversed and a bright one bold, so the
// picture's highlighted line stands apart from the others.
TermLooks LooksOf(const TermScreen& screen, const TermPalette& palette,
                  const TermCaps& caps);

// Writes what changes a terminal from `from` to `to` (every cell when
// `from` is null): cursor moves, styles and characters (stand-ins for what
// is not ASCII on a terminal without UTF-8); ends with the attributes off.
std::string PaintTerm(const TermLooks* from, const TermLooks& to,
                      const TermCaps& caps);

// The nearest of the 16 SGR colours (0-7, 8-15 bright) to `rgb`, or of the
// first `count` of them.
int NearestSgrColour(Rgb rgb, int count = 16);

}  // namespace chirovista
