#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <limits>

#include "platform/core/text_form.h"
#include "platform/ega/cell.h"
#include "platform/ega/cp437.h"
#include "platform/ega/screen_text.h"

namespace chirovista {
namespace {

// The rows of a cell's 2 x 4 braille parts: 14 pixel rows as 4, 3, 4, 3.
constexpr std::array<int, 5> kPartRows{0, 4, 7, 11, kCellHeight};
// The dot of the part at column `x` (0, 1) and row `y` (0-3).
constexpr std::array<std::array<std::uint8_t, 4>, 2> kDots{{
    {0x01, 0x02, 0x04, 0x40},
    {0x08, 0x10, 0x20, 0x80},
}};

// The SGR colours as terminals commonly show them, in SGR order: black,
// red, green, yellow, blue, magenta, cyan, white, then the bright ones.
constexpr std::array<Rgb, 16> kSgrColours{{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};

// A drawn cell as a blank in one colour: the cell's most common colour
// other than its fill `fill` where it has one, so that a line one pixel thin
// still shows (thickened to its cells), else the fill.
TermCell BlankCell(const std::array<int, 16>& counts, int fill) {
  TermCell cell;
  cell.bg = static_cast<std::uint8_t>(fill);
  int best_count = 0;
  for (int c = 0; c < 16; ++c) {
    if (c != fill && counts[static_cast<std::size_t>(c)] > best_count) {
      cell.bg = static_cast<std::uint8_t>(c);
      best_count = counts[static_cast<std::size_t>(c)];
    }
  }
  return cell;
}

TermCell ReadCell(const Display& display, int row, int col,
                  PictureGlyphs picture) {
  int glyph_colour = 0;
  const int code = CellCode(display, row, col, &glyph_colour);
  const int x0 = (col - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  std::array<int, 16> counts{};
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      ++counts[static_cast<std::size_t>(display.Pixel(x0 + x, y0 + y))];
    }
  }
  // The most common colour other than `skip`, or `skip` when there is none.
  const auto most = [&counts](int skip) {
    int best = skip;
    int best_count = 0;
    for (int c = 0; c < 16; ++c) {
      if (c != skip && counts[static_cast<std::size_t>(c)] > best_count) {
        best = c;
        best_count = counts[static_cast<std::size_t>(c)];
      }
    }
    return best;
  };
  TermCell cell;
  if (code >= 0) {
    const char32_t ch = kCp437ToUnicode[static_cast<std::size_t>(code)];
    cell.ch = code == 0 || code == 255 ? U' ' : ch;
    cell.fg = static_cast<std::uint8_t>(glyph_colour);
    cell.bg =
        static_cast<std::uint8_t>(code == ' ' ? most(-1) : most(glyph_colour));
    if (code == ' ') cell.fg = 7;
    return cell;
  }
  const int bg = most(-1);
  if (picture == PictureGlyphs::kBlanks) return BlankCell(counts, bg);
  const int fg = most(bg);
  std::uint8_t dots = 0;
  for (int px = 0; px < 2; ++px) {
    for (int py = 0; py < 4; ++py) {
      bool on = false;
      for (int y = kPartRows[static_cast<std::size_t>(py)];
           y < kPartRows[static_cast<std::size_t>(py) + 1] && !on; ++y) {
        for (int x = px * 4; x < px * 4 + 4 && !on; ++x) {
          on = display.Pixel(x0 + x, y0 + y) == fg;
        }
      }
      if (on)
        dots |=
            kDots[static_cast<std::size_t>(px)][static_cast<std::size_t>(py)];
    }
  }
  cell.ch = static_cast<char32_t>(0x2800 + dots);
  cell.fg = static_cast<std::uint8_t>(fg);
  cell.bg = static_cast<std::uint8_t>(bg);
  return cell;
}

// How bright `rgb` looks (0-255), for telling light from dark.
int Luma(Rgb rgb) { return (299 * rgb.r + 587 * rgb.g + 114 * rgb.b) / 1000; }

std::string Direct(bool background, Rgb rgb) {
  return std::string(background ? "\x1b[48;2;" : "\x1b[38;2;") +
         std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' +
         std::to_string(rgb.b) + 'm';
}

std::string StyleOf(Rgb fg, Rgb bg, const TermCaps& caps) {
  std::string style = caps.plain;
  const int fg_sgr = NearestSgrColour(fg);
  switch (caps.colours) {
    case TermColours::kNone:
      if (Luma(bg) > Luma(fg)) style += caps.reverse;
      if (fg_sgr >= 8) style += caps.bold;
      break;
    case TermColours::k8:
      // Bright foregrounds as bold (the console shows them bright); the
      // backgrounds as the nearest of the 8 there are.
      if (fg_sgr >= 8) style += caps.bold;
      style += caps.foreground[static_cast<std::size_t>(fg_sgr % 8)];
      style +=
          caps.background[static_cast<std::size_t>(NearestSgrColour(bg, 8))];
      break;
    case TermColours::k16:
      style += caps.foreground[static_cast<std::size_t>(fg_sgr)];
      style += caps.background[static_cast<std::size_t>(NearestSgrColour(bg))];
      break;
    case TermColours::k24Bit:
      style += Direct(false, fg) + Direct(true, bg);
      break;
  }
  return style;
}

}  // namespace

int NearestSgrColour(Rgb rgb, int count) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < count; ++i) {
    const Rgb& c = kSgrColours[static_cast<std::size_t>(i)];
    const int dr = c.r - rgb.r;
    const int dg = c.g - rgb.g;
    const int db = c.b - rgb.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

TermScreen ReadTermScreen(const Display& display, PictureGlyphs picture) {
  TermScreen screen;
  for (int row = 1; row <= Display::kRows; ++row) {
    for (int col = 1; col <= Display::kColumns; ++col) {
      screen[static_cast<std::size_t>((row - 1) * Display::kColumns + col -
                                      1)] =
          ReadCell(display, row, col, picture);
    }
  }
  return screen;
}

TermPalette PaletteOf(const Display& display) {
  TermPalette palette;
  for (std::size_t c = 0; c < 16; ++c)
    palette[c] = EgaRgb(display.palette()[c]);
  return palette;
}

TermLooks LooksOf(const TermScreen& screen, const TermPalette& palette,
                  const TermCaps& caps) {
  TermLooks looks;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    const TermCell& cell = screen[i];
    looks[i].ch = cell.ch;
    looks[i].style = StyleOf(palette[cell.fg], palette[cell.bg], caps);
  }
  return looks;
}

std::string PaintTerm(const TermLooks* from, const TermLooks& to,
                      const TermCaps& caps) {
  std::string out;
  int cursor = -1;  // the cell the terminal's cursor is at, when known
  const std::string* style = nullptr;  // the style the terminal has
  const int cells =
      static_cast<int>(to.size()) - (caps.last_cell_scrolls ? 1 : 0);
  for (int i = 0; i < cells; ++i) {
    const TermLook& look = to[static_cast<std::size_t>(i)];
    if (from != nullptr && (*from)[static_cast<std::size_t>(i)] == look) {
      continue;
    }
    if (cursor != i) {
      out += caps.MoveTo(i / Display::kColumns, i % Display::kColumns);
    }
    if (style == nullptr || *style != look.style) {
      out += look.style;
      style = &look.style;
    }
    if (caps.utf8) {
      AppendUtf8(out, look.ch);
    } else {
      out += AsciiStandIn(look.ch);
    }
    // Past the last column the cursor stays put (no wrap): move it anew.
    cursor = (i + 1) % Display::kColumns == 0 ? -1 : i + 1;
  }
  if (!out.empty()) out += caps.plain;
  return out;
}

}  // namespace chirovista
