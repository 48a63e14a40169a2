#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <limits>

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

TermCell ReadCell(const Display& display, int row, int col) {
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

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendColour(std::string& out, bool background, Rgb rgb,
                  TermColours colours) {
  if (colours == TermColours::k24Bit) {
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, rgb.r);
    out += ';';
    AppendNumber(out, rgb.g);
    out += ';';
    AppendNumber(out, rgb.b);
    return;
  }
  const int sgr = NearestSgrColour(rgb);
  const int base = background ? (sgr < 8 ? 40 : 100) : (sgr < 8 ? 30 : 90);
  AppendNumber(out, base + sgr % 8);
}

}  // namespace

int NearestSgrColour(Rgb rgb) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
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

TermScreen ReadTermScreen(const Display& display) {
  TermScreen screen;
  for (int row = 1; row <= Display::kRows; ++row) {
    for (int col = 1; col <= Display::kColumns; ++col) {
      screen[static_cast<std::size_t>((row - 1) * Display::kColumns + col -
                                      1)] = ReadCell(display, row, col);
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

std::string PaintTerm(const TermScreen* from, const TermScreen& to,
                      const TermPalette& palette, TermColours colours) {
  std::string out;
  int cursor = -1;  // the cell the terminal's cursor is at, when known
  int fg = -1;
  int bg = -1;
  for (int i = 0; i < static_cast<int>(to.size()); ++i) {
    const TermCell& cell = to[static_cast<std::size_t>(i)];
    if (from != nullptr && (*from)[static_cast<std::size_t>(i)] == cell) {
      continue;
    }
    if (cursor != i) {
      out += "\x1b[";
      AppendNumber(out, i / Display::kColumns + 1);
      out += ';';
      AppendNumber(out, i % Display::kColumns + 1);
      out += 'H';
    }
    if (cell.fg != fg || cell.bg != bg) {
      out += "\x1b[0;";
      AppendColour(out, false, palette[cell.fg], colours);
      out += ';';
      AppendColour(out, true, palette[cell.bg], colours);
      out += 'm';
      fg = cell.fg;
      bg = cell.bg;
    }
    AppendUtf8(out, cell.ch);
    // Past the last column the cursor stays put (no wrap): move it anew.
    cursor = (i + 1) % Display::kColumns == 0 ? -1 : i + 1;
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace chirovista
