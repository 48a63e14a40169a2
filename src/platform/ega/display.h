// The EGA screen: 640 x 350 pixels of colour numbers 0-15 shown through a
// palette, with an 80 x 25 grid of 8 x 14 text cells over the same pixels.
// Pure model: no window, no files, no clock. Both backends show its pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ega/cell.h"

namespace chirovista {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 6-bit EGA display colour (bits: r' g' b' R G B) as red, green, blue.
constexpr Rgb EgaRgb(int value) {
  auto channel = [value](int high_bit, int low_bit) {
    return static_cast<std::uint8_t>(((value >> high_bit) & 1) * 170 +
                                     ((value >> low_bit) & 1) * 85);
  };
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

// clang-format off
//                                                     colour: 0     1     2     3     4     5     6     7     8     9     10    11    12    13    14    15
inline constexpr std::array<std::uint8_t, 16> kDefaultPalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// clang-format on

// Rows first..last of pixels, both included; empty when last < first.
struct RowSpan {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

enum class ClearForm { kViewport, kWholeScreen };
enum class DisplayMode { kText, kGraphics };

class Display {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kWindowRows = 24;  // rows 1-24 scroll; row 25 never

  // The text screen the program finds at start: light grey on black.
  Display();

  // Sets the state of a fresh graphics mode; does nothing when it is already
  // on. Whether the display can provide the mode is the backend's question.
  void EnterGraphicsMode();
  // Back to the text mode the program started in, if it ever left it.
  void RestoreDisplay();
  void SetTextGrid(int columns, int rows);

  void SetColors(int foreground, std::optional<int> background = {});
  void ClearScreen(ClearForm form = ClearForm::kViewport);
  void SetViewport(int x1, int y1, int x2, int y2, std::optional<int> fill = {},
                   std::optional<int> border = {});
  void ResetViewport();
  void DrawLine(int x1, int y1, int x2, int y2, std::optional<int> colour = {});
  void FloodFill(int x, int y, std::optional<int> paint = {},
                 std::optional<int> border = {});

  void MoveCursor(int row, int col);
  void PutText(std::string_view text);
  void PutLine(std::string_view text);
  void TabTo(int column);
  void PutNumber(long number);

  DisplayMode mode() const { return mode_; }
  int foreground() const { return foreground_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool viewport_set() const { return viewport_set_; }
  const std::array<std::uint8_t, 16>& palette() const { return palette_; }
  std::uint8_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // The shown colour of a pixel, through the palette.
  Rgb PixelRgb(int x, int y) const { return EgaRgb(palette_[Pixel(x, y)]); }
  // Counts every change of the pixels or the palette, so that a backend can
  // tell whether the picture needs presenting again.
  std::uint64_t generation() const { return generation_; }
  // The rows of pixels changed (or shown in other colours) after
  // generation `since`: a backend that presented that generation presents
  // these again, and no more.
  RowSpan ChangedRows(std::uint64_t since) const;

 private:
  struct Rect {
    int x1, y1, x2, y2;
  };

  static constexpr std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
  }
  void ResetState(DisplayMode mode);
  void FillRect(const Rect& rect, int colour);
  void Plot(int x, int y, int colour);
  void DrawChar(unsigned char code);
  void LineEnd();
  void Scroll();

  DisplayMode mode_ = DisplayMode::kText;
  bool left_start_mode_ = false;
  std::vector<std::uint8_t> pixels_;
  std::array<std::uint8_t, 16> palette_ = kDefaultPalette;
  int foreground_ = 7;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool viewport_set_ = false;
  Rect viewport_{0, 0, kWidth - 1, kHeight - 1};
  std::uint64_t generation_ = 0;
  // Each row's generation when it last changed: marked with the generation
  // its change makes, as every change counts once it is done.
  std::array<std::uint64_t, kHeight> row_generation_{};
  void MarkRows(int y1, int y2);
};

}  // namespace chirovista
