#include "platform/screen_text.h"

#include <unordered_map>

#include "platform/cp437.h"
#include "platform/font.h"

namespace chirovista {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::uint64_t Hash(const Glyph& glyph) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t row : glyph) h = (h ^ row) * 1099511628211ULL;
  return h;
}

// Glyph bitmap to code. Codes 0 and 255 share the blank of the space; all
// other glyphs of the font are distinct.
const std::unordered_multimap<std::uint64_t, int>& GlyphIndex() {
  static const auto index = [] {
    std::unordered_multimap<std::uint64_t, int> map;
    for (int code = 1; code < 255; ++code) map.emplace(Hash(kFont[code]), code);
    return map;
  }();
  return index;
}

}  // namespace

int CellCode(const Display& display, int row, int col) {
  const int x0 = (col - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  int colour = 0;
  Glyph mask{};
  for (int r = 0; r < kCellHeight; ++r) {
    for (int c = 0; c < kCellWidth; ++c) {
      const int pixel = display.Pixel(x0 + c, y0 + r);
      if (pixel == 0) continue;
      if (colour != 0 && pixel != colour) return -1;
      colour = pixel;
      mask[r] = static_cast<std::uint8_t>(mask[r] | (0x80U >> c));
    }
  }
  if (colour == 0) return ' ';
  const auto range = GlyphIndex().equal_range(Hash(mask));
  for (auto it = range.first; it != range.second; ++it) {
    if (kFont[it->second] == mask) return it->second;
  }
  return -1;
}

std::string ScreenText(const Display& display) {
  std::string text;
  text.reserve(static_cast<std::size_t>(Display::kRows) *
               (Display::kColumns * 3 + 1));
  for (int row = 1; row <= Display::kRows; ++row) {
    for (int col = 1; col <= Display::kColumns; ++col) {
      const int code = CellCode(display, row, col);
      AppendUtf8(text, code < 0 ? kReplacement : kCp437ToUnicode[code]);
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace chirovista
