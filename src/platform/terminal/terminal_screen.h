// The EGA screen as a terminal's 80 x 25 character cells: text as its
// characters in their colours, the picture as braille patterns, and the
// escape sequences that bring a terminal from one such screen to the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ega/display.h"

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

// How a terminal is given colours: the 16 of SGR 30-37/90-97, or 24-bit.
enum class TermColours { k16, k24Bit };

// The terminal cells of `display`. A cell that is one glyph of the font is
// that character in the glyph's colour over the cell's other colour; any
// other cell is drawing: a braille pattern of its 2 x 4 parts that hold its
// second colour, over its most common one.
TermScreen ReadTermScreen(const Display& display);

// The colours of a screen, as the palette shows them.
using TermPalette = std::array<Rgb, 16>;
TermPalette PaletteOf(const Display& display);

// Writes the escape sequences that change what a terminal shows from `from`
// to `to` (every cell when `from` is null), the cursor homed at row 1,
// column 1 of the terminal; ends with the colours reset.
std::string PaintTerm(const TermScreen* from, const TermScreen& to,
                      const TermPalette& palette, TermColours colours);

// The nearest of the 16 SGR colours (0-7, 8-15 bright) to `rgb`.
int NearestSgrColour(Rgb rgb);

}  // namespace chirovista
