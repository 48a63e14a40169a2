// The 8 x 14 font of the display, indexed by CP437 code. Row 0 is the top;
// bit 7 of a row is the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace chirovista {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 14;

using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// Generated at build time from the EGA font file.
extern const std::array<Glyph, 256> kFont;

}  // namespace chirovista
