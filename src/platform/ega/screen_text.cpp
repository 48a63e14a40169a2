#include "platform/ega/screen_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "platform/ega/cp437.h"
#include "platform/ega/font.h"

namespace chirovista {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The pixels a byte of a mask holds (a table: without the processor's own
// instruction, a count is a call into the compiler's library).
constexpr auto kBitsIn = [] {
  std::array<std::uint8_t, 256> bits{};
  for (std::size_t i = 1; i < bits.size(); ++i) {
    bits[i] = static_cast<std::uint8_t>(bits[i / 2] + (i & 1U));
  }
  return bits;
}();

std::uint64_t Hash(const Glyph& glyph) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t row : glyph) h = (h ^ row) * 1099511628211ULL;
  return h;
}

// Glyph bitmap to code, as (hash, code) in hash order. Codes 0 and 255
// share the blank of the space; all other glyphs of the font are distinct.
// Fixed in size and made without allocating: reading a cell cannot throw,
// so the page calls it straight, not through its exception trampolines.
constexpr std::size_t kIndexed = 254;
using GlyphEntry = std::pair<std::uint64_t, int>;

const std::array<GlyphEntry, kIndexed>& GlyphIndex() noexcept {
  static const auto index = [] {
    std::array<GlyphEntry, kIndexed> entries{};
    for (int code = 1; code < 255; ++code) {
      entries[static_cast<std::size_t>(code - 1)] = {Hash(kFont[code]), code};
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return index;
}

}  // namespace

int CellCode(const Display& display, int row, int col, int* colour) noexcept {
  const int x0 = (col - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  // One mask a colour: the cell's pixels of that colour.
  std::array<Glyph, 16> masks{};
  std::array<int, 16> counts{};
  const std::uint8_t* top = display.pixels().data() +
                            static_cast<std::size_t>(y0) * Display::kWidth +
                            static_cast<std::size_t>(x0);
  static_assert(kCellWidth == 8, "a cell's row is read as one 64-bit word");
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  for (int r = 0; r < kCellHeight; ++r) {
    const std::uint8_t* line =
        top + static_cast<std::size_t>(r) * Display::kWidth;
    // The row's eight pixels, the leftmost in the low byte; then, a colour
    // at a time, the pixels of that colour found all at once: bytes that
    // are zero after an exclusive or with it, their high bits gathered
    // into a mask whose top bit is the leftmost pixel.
    std::uint64_t word = 0;
    for (int c = 0; c < 8; ++c) {
      word |= static_cast<std::uint64_t>(line[c] & 15U) << (8 * c);
    }
    unsigned left = 0xFFU;  // the pixels not yet given a colour
    while (left != 0) {
      const int first = std::countl_zero(static_cast<std::uint8_t>(left));
      const std::size_t pixel = line[first] & 15U;
      const std::uint64_t diff = word ^ (std::uint64_t{pixel} * kOnes);
      const std::uint64_t zero = ~(((diff & kLow7) + kLow7) | diff | kLow7);
      const auto bits =
          static_cast<unsigned>(((zero >> 7U) * 0x8040201008040201ULL) >> 56U);
      masks[pixel][static_cast<std::size_t>(r)] =
          static_cast<std::uint8_t>(bits);
      counts[pixel] += kBitsIn[bits];
      left &= ~bits;
    }
  }
  if (colour != nullptr) *colour = 0;
  if (counts[0] == kCellWidth * kCellHeight) return ' ';
  // The glyph is drawn in one colour over whatever else is there: try the
  // colours the cell has from the fewest pixels up, ties in colour order,
  // colour 0 (the background) last. Sorted in place: a few items, nothing
  // allocated.
  std::array<int, 16> order{};
  std::size_t present = 0;
  for (int c = 1; c < 16; ++c) {
    if (counts[static_cast<std::size_t>(c)] != 0) order[present++] = c;
  }
  const auto fewer = [&](int a, int b) {
    return counts[static_cast<std::size_t>(a)] <
           counts[static_cast<std::size_t>(b)];
  };
  for (std::size_t i = 1; i < present; ++i) {
    const int item = order[i];
    std::size_t j = i;
    for (; j > 0 && fewer(item, order[j - 1]); --j) order[j] = order[j - 1];
    order[j] = item;
  }
  if (counts[0] != 0) order[present++] = 0;
  for (std::size_t k = 0; k < present; ++k) {
    const int drawn = order[k];
    const Glyph& mask = masks[static_cast<std::size_t>(drawn)];
    const auto& glyphs = GlyphIndex();
    const std::uint64_t hash = Hash(mask);
    for (auto it = std::lower_bound(glyphs.begin(), glyphs.end(),
                                    GlyphEntry{hash, 0});
         it != glyphs.end() && it->first == hash; ++it) {
      if (kFont[static_cast<std::size_t>(it->second)] == mask) {
        if (colour != nullptr) *colour = drawn;
        return it->second;
      }
    }
  }
  return -1;
}

std::string ScreenText(const Display& display) {
  // Made in a fixed buffer, at most three bytes a cell, and copied once.
  std::array<char, static_cast<std::size_t>(Display::kRows) *
                       (Display::kColumns * 3 + 1)>
      buffer;
  char* end = buffer.data();
  for (int row = 1; row <= Display::kRows; ++row) {
    for (int col = 1; col <= Display::kColumns; ++col) {
      const int code = CellCode(display, row, col);
      end = PutUtf8(end, code < 0 ? kReplacement : kCp437ToUnicode[code]);
    }
    *end++ = '\n';
  }
  return {buffer.data(), end};
}

std::vector<std::string> ScreenRows(const Display& display) {
  const std::string text = ScreenText(display);
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    std::string row = text.substr(start, end - start);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

std::vector<std::string> PlainScreenLines(const Display& display) {
  std::vector<std::string> rows = ScreenRows(display);
  const auto holds = [](const std::string& row) { return !row.empty(); };
  const auto first = std::find_if(rows.begin(), rows.end(), holds);
  const auto last = std::find_if(rows.rbegin(), rows.rend(), holds).base();
  if (first >= last) return {};
  return {first, last};
}

}  // namespace chirovista
