// The 8 x 14 font of the display, indexed by CP437 code. Row 0 is the top;
// bit 7 of a row is the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ega/cell.h"

namespace chirovista {

using Glyph = std::array<std::uint8_t, kCellHeight>;

// Generated at build time from the EGA font file.
extern const std::array<Glyph, 256> kFont;

}  // namespace chirovista
