// The EGA screen model: text cells, lines, fills and viewports.
#include "platform/ega/display.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/ega/columns.h"
#include "platform/ega/font.h"

namespace chirovista {

Display::Display() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0) {}

void Display::ResetState(DisplayMode mode) {
  mode_ = mode;
  std::fill(pixels_.begin(), pixels_.end(), 0);
  MarkRows(0, kHeight - 1);
  palette_ = kDefaultPalette;
  foreground_ = mode == DisplayMode::kGraphics ? 15 : 7;
  cursor_row_ = 1;
  cursor_col_ = 1;
  ResetViewport();
  ++generation_;
}

void Display::EnterGraphicsMode() {
  if (mode_ == DisplayMode::kGraphics) return;
  ResetState(DisplayMode::kGraphics);
  left_start_mode_ = true;
}

void Display::RestoreDisplay() {
  if (!left_start_mode_) return;
  ResetState(DisplayMode::kText);
  left_start_mode_ = false;
}

// The grid always has 80 x 25 cells; the call only confirms it.
void Display::SetTextGrid(int /*columns*/, int /*rows*/) {}

void Display::SetColors(int foreground, std::optional<int> background) {
  foreground_ = foreground & 15;
  if (background) {
    palette_[0] = static_cast<std::uint8_t>(*background & 63);
    MarkRows(0, kHeight - 1);
    ++generation_;
  }
}

void Display::FillRect(const Rect& rect, int colour) {
  const auto value = static_cast<std::uint8_t>(colour);
  for (int y = rect.y1; y <= rect.y2; ++y) {
    std::uint8_t* row = &pixels_[Index(rect.x1, y)];
    std::memset(row, value, static_cast<std::size_t>(rect.x2 - rect.x1) + 1);
  }
  MarkRows(rect.y1, rect.y2);
  ++generation_;
}

void Display::ClearScreen(ClearForm form) {
  if (form == ClearForm::kViewport && viewport_set_) {
    FillRect(viewport_, 0);
    return;
  }
  FillRect({0, 0, kWidth - 1, kHeight - 1}, 0);
  cursor_row_ = 1;
  cursor_col_ = 1;
}

void Display::SetViewport(int x1, int y1, int x2, int y2,
                          std::optional<int> fill, std::optional<int> border) {
  ResetViewport();
  viewport_ = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
               std::max(y1, y2)};
  if (fill) FillRect(viewport_, *fill);
  if (border) {
    // One pixel outside the rectangle, clipped to the screen, not to it.
    const Rect outer{viewport_.x1 - 1, viewport_.y1 - 1, viewport_.x2 + 1,
                     viewport_.y2 + 1};
    for (int x = outer.x1; x <= outer.x2; ++x) {
      Plot(x, outer.y1, *border);
      Plot(x, outer.y2, *border);
    }
    for (int y = outer.y1; y <= outer.y2; ++y) {
      Plot(outer.x1, y, *border);
      Plot(outer.x2, y, *border);
    }
  }
  viewport_set_ = true;
}

void Display::ResetViewport() {
  viewport_set_ = false;
  viewport_ = {0, 0, kWidth - 1, kHeight - 1};
}

void Display::Plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pixels_[Index(x, y)] = static_cast<std::uint8_t>(colour);
  MarkRows(y, y);
}

void Display::DrawLine(int x1, int y1, int x2, int y2,
                       std::optional<int> colour) {
  const int c = colour.value_or(foreground_) & 15;
  // The viewport's origin is its top-left corner.
  x1 += viewport_.x1;
  x2 += viewport_.x1;
  y1 += viewport_.y1;
  y2 += viewport_.y1;
  const Rect& v = viewport_;
  if ((x1 < v.x1 && x2 < v.x1) || (x1 > v.x2 && x2 > v.x2) ||
      (y1 < v.y1 && y2 < v.y1) || (y1 > v.y2 && y2 > v.y2)) {
    return;
  }
  MarkRows(std::max(std::min(y1, y2), v.y1), std::min(std::max(y1, y2), v.y2));
  // A line that crosses an edge keeps only its pixels inside.
  auto plot = [&](int x, int y) {
    if (x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2) {
      pixels_[Index(x, y)] = static_cast<std::uint8_t>(c);
    }
  };
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long dx = x2 - x1;
  const long ady = std::labs(static_cast<long>(y2 - y1));
  const int s = y2 >= y1 ? 1 : -1;
  // The step to the next row (or column) comes once a quarter pixel is passed.
  if (ady < dx) {
    for (long k = 0; k <= dx; ++k) {
      plot(x1 + static_cast<int>(k),
           y1 + s * static_cast<int>((4 * k * ady + 3 * dx) / (4 * dx)));
    }
  } else if (ady == 0) {
    plot(x1, y1);
  } else {
    for (long k = 0; k <= ady; ++k) {
      plot(x1 + static_cast<int>((4 * k * dx + 3 * ady) / (4 * ady)),
           y1 + s * static_cast<int>(k));
    }
  }
  ++generation_;
}

void Display::FloodFill(int x, int y, std::optional<int> paint,
                        std::optional<int> border) {
  const auto p = static_cast<std::uint8_t>(paint.value_or(foreground_) & 15);
  const auto b = static_cast<std::uint8_t>(border.value_or(p) & 15);
  const Rect& v = viewport_;
  x += v.x1;
  y += v.y1;
  if (x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) return;
  if (pixels_[Index(x, y)] == b) return;

  // Painted pixels mark where the fill has been. Pixels that had the paint
  // colour before are passable, so they are lent a colour no pixel can have
  // and given back if the fill does not reach them.
  constexpr std::uint8_t kLent = 16;
  const auto width = static_cast<std::size_t>(v.x2 - v.x1) + 1;
  bool lent = false;
  if (p != b) {
    for (int row = v.y1; row <= v.y2; ++row) {
      std::uint8_t* line = &pixels_[Index(v.x1, row)];
      if (std::memchr(line, p, width) == nullptr) continue;
      std::replace(line, line + width, p, kLent);
      lent = true;
    }
  }
  // When paint and border are one colour, a painted pixel is a wall anyway.
  auto open = [p, b](std::uint8_t pixel) { return pixel != b && pixel != p; };

  // A seed is a stretch of open pixels found from the row `y - dir`, whose
  // painted run [from1, from2] need not be looked at again.
  struct Seed {
    int x1, x2, y, dir, from1, from2;
  };
  std::vector<Seed> stack;
  stack.reserve(256);
  // Inlined: in the web edition a call that may throw, from a function
  // with something to destroy, goes out through JavaScript and back, and
  // a fill makes thousands of these.
  auto scan = [&](int a, int b2, int row, int dir, int left, int right)
      __attribute__((always_inline)) {
    const std::uint8_t* line = &pixels_[Index(0, row)];
    int px = a;
    while (px <= b2) {
      while (px <= b2 && !open(line[px])) ++px;
      if (px > b2) return;
      const int start_x = px;
      while (px <= b2 && open(line[px])) ++px;
      stack.push_back({start_x, px - 1, row, dir, left, right});
    }
  };
  stack.push_back({x, x, y, 1, x + 1, x});  // no run it came from
  while (!stack.empty()) {
    const Seed seed = stack.back();
    stack.pop_back();
    std::uint8_t* line = &pixels_[Index(0, seed.y)];
    // Runs are painted whole, so one painted pixel means the run is done.
    if (!open(line[seed.x1])) continue;
    int left = seed.x1;
    int right = seed.x2;
    while (left > v.x1 && open(line[left - 1])) --left;
    while (right < v.x2 && open(line[right + 1])) ++right;
    std::memset(line + left, p, static_cast<std::size_t>(right - left) + 1);
    const int ahead = seed.y + seed.dir;
    const int back = seed.y - seed.dir;
    if (ahead >= v.y1 && ahead <= v.y2) {
      scan(left, right, ahead, seed.dir, left, right);
    }
    if (back >= v.y1 && back <= v.y2) {
      if (seed.from1 > seed.from2) {
        scan(left, right, back, -seed.dir, left, right);
      } else {
        // Only the parts reaching beyond the run this one came from.
        scan(left, seed.from1 - 1, back, -seed.dir, left, right);
        scan(seed.from2 + 1, right, back, -seed.dir, left, right);
      }
    }
  }
  if (lent) {
    for (int row = v.y1; row <= v.y2; ++row) {
      std::uint8_t* line = &pixels_[Index(v.x1, row)];
      std::replace(line, line + width, kLent, p);
    }
  }
  MarkRows(v.y1, v.y2);
  ++generation_;
}

void Display::MoveCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 1, kRows);
  cursor_col_ = std::clamp(col, 1, kColumns);
}

namespace {

// A glyph row's 8 bits spread to 8 bytes of 0 or 1, leftmost pixel first in
// memory; multiplied by a colour it gives the cell's row of pixels.
constexpr std::array<std::uint64_t, 256> kSpreadBits = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint64_t spread = 0;
    for (unsigned c = 0; c < 8; ++c) {
      if ((bits & (0x80U >> c)) != 0) spread |= std::uint64_t{1} << (8 * c);
    }
    table[bits] = spread;
  }
  return table;
}();

}  // namespace

void Display::DrawChar(unsigned char code) {
  static_assert(kCellWidth == 8, "a glyph row is one 64-bit word");
  static_assert(std::endian::native == std::endian::little,
                "kSpreadBits puts the leftmost pixel in the lowest byte");
  const Glyph& glyph = kFont[code];
  const int x0 = (cursor_col_ - 1) * kCellWidth;
  const int y0 = (cursor_row_ - 1) * kCellHeight;
  const auto fg = static_cast<std::uint64_t>(foreground_);
  for (int r = 0; r < kCellHeight; ++r) {
    const std::uint64_t row = kSpreadBits[glyph[r]] * fg;
    std::memcpy(&pixels_[Index(x0, y0 + r)], &row, sizeof row);
  }
  MarkRows(y0, y0 + kCellHeight - 1);
}

void Display::Scroll() {
  constexpr std::size_t kRowBytes =
      static_cast<std::size_t>(kWidth) * kCellHeight;
  std::memmove(pixels_.data(), pixels_.data() + kRowBytes,
               kRowBytes * (kWindowRows - 1));
  std::memset(pixels_.data() + kRowBytes * (kWindowRows - 1), 0, kRowBytes);
  MarkRows(0, kWindowRows * kCellHeight - 1);
}

void Display::MarkRows(int y1, int y2) {
  for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y) {
    row_generation_[static_cast<std::size_t>(y)] = generation_ + 1;
  }
}

RowSpan Display::ChangedRows(std::uint64_t since) const {
  RowSpan span{kHeight, -1};
  for (int y = 0; y < kHeight; ++y) {
    if (row_generation_[static_cast<std::size_t>(y)] > since) {
      span.first = std::min(span.first, y);
      span.last = y;
    }
  }
  if (span.empty()) return {};
  return span;
}

void Display::LineEnd() {
  if (cursor_row_ >= kWindowRows) {
    Scroll();
    cursor_row_ = kWindowRows;
  } else {
    ++cursor_row_;
  }
  cursor_col_ = 1;
  ++generation_;
}

void Display::PutText(std::string_view text) {
  if (text.empty()) return;
  if (FitNeedsLineEnd(cursor_col_ - 1, text.size())) LineEnd();
  for (char ch : text) {
    if (cursor_col_ > kColumns) LineEnd();
    DrawChar(static_cast<unsigned char>(ch));
    ++cursor_col_;
  }
  ++generation_;
}

void Display::PutLine(std::string_view text) {
  PutText(text);
  LineEnd();
}

void Display::TabTo(int column) {
  const int target_used = TabTargetUsed(column);
  if (cursor_col_ - 1 > target_used) LineEnd();
  while (cursor_col_ - 1 < target_used) {
    DrawChar(' ');
    ++cursor_col_;
  }
  ++generation_;
}

void Display::PutNumber(long number) { PutLine(NumericForm(number)); }

}  // namespace chirovista
