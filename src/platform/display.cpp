// The EGA screen model: text cells, lines, fills and viewports.
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/columns.h"
#include "platform/font.h"

namespace chirovista {

Display::Display()
    : pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0),
      fill_seen_((static_cast<std::size_t>(kWidth) * kHeight + 63) / 64, 0) {}

void Display::ResetState(DisplayMode mode) {
  mode_ = mode;
  std::fill(pixels_.begin(), pixels_.end(), 0);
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
    ++generation_;
  }
}

void Display::FillRect(const Rect& rect, int colour) {
  const auto value = static_cast<std::uint8_t>(colour);
  for (int y = rect.y1; y <= rect.y2; ++y) {
    std::uint8_t* row = &pixels_[Index(rect.x1, y)];
    std::memset(row, value, static_cast<std::size_t>(rect.x2 - rect.x1 + 1));
  }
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
  const int p = paint.value_or(foreground_) & 15;
  const int b = border.value_or(p) & 15;
  const Rect& v = viewport_;
  x += v.x1;
  y += v.y1;
  if (x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) return;
  if (pixels_[Index(x, y)] == b) return;

  // Runs of pixels that are neither border nor already reached; the marks
  // make pixels that already hold the paint colour harmless.
  std::fill(fill_seen_.begin(), fill_seen_.end(), 0);
  auto seen = [this](std::size_t i) {
    return (fill_seen_[i >> 6] >> (i & 63)) & 1;
  };
  auto open = [&](int px, int py) {
    const std::size_t i = Index(px, py);
    return pixels_[i] != b && !seen(i);
  };
  struct Seed {
    int x, y;
  };
  std::vector<Seed> stack;
  stack.reserve(256);
  stack.push_back({x, y});
  while (!stack.empty()) {
    const Seed seed = stack.back();
    stack.pop_back();
    if (!open(seed.x, seed.y)) continue;
    int left = seed.x;
    int right = seed.x;
    while (left > v.x1 && open(left - 1, seed.y)) --left;
    while (right < v.x2 && open(right + 1, seed.y)) ++right;
    for (int px = left; px <= right; ++px) {
      const std::size_t i = Index(px, seed.y);
      pixels_[i] = static_cast<std::uint8_t>(p);
      fill_seen_[i >> 6] |= std::uint64_t{1} << (i & 63);
    }
    for (int ny : {seed.y - 1, seed.y + 1}) {
      if (ny < v.y1 || ny > v.y2) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !in_run) stack.push_back({px, ny});
        in_run = o;
      }
    }
  }
  ++generation_;
}

void Display::MoveCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 1, kRows);
  cursor_col_ = std::clamp(col, 1, kColumns);
}

void Display::DrawChar(unsigned char code) {
  const Glyph& glyph = kFont[code];
  const int x0 = (cursor_col_ - 1) * kCellWidth;
  const int y0 = (cursor_row_ - 1) * kCellHeight;
  const auto fg = static_cast<std::uint8_t>(foreground_);
  for (int r = 0; r < kCellHeight; ++r) {
    std::uint8_t* row = &pixels_[Index(x0, y0 + r)];
    const unsigned bits = glyph[r];
    for (int c = 0; c < kCellWidth; ++c) {
      row[c] = (bits & (0x80U >> c)) != 0 ? fg : 0;
    }
  }
}

void Display::Scroll() {
  constexpr std::size_t kRowBytes =
      static_cast<std::size_t>(kWidth) * kCellHeight;
  std::memmove(pixels_.data(), pixels_.data() + kRowBytes,
               kRowBytes * (kWindowRows - 1));
  std::memset(pixels_.data() + kRowBytes * (kWindowRows - 1), 0, kRowBytes);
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
