// Fits the 640 x 350 picture into a window: letterboxed, either by whole
// pixels (square) or at the 4:3 an EGA monitor showed, by "sharp" scaling:
// whole factors first, the rest with linear filtering over that image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ega/display.h"

namespace chirovista {

enum class PixelAspect { k4By3, kSquare };

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Where the picture stands in a target of target_w x target_h pixels.
PictureRect FitPicture(int target_w, int target_h, PixelAspect aspect);

// Renders the display into 32-bit pixels (the shown colours given per
// colour number); precomputes its sampling for one target size.
class Scaler {
 public:
  void Configure(int target_w, int target_h, PixelAspect aspect);
  // `pixels` has `pitch` 32-bit words a row; the letterbox is filled with
  // `border`.
  void Render(const Display& display, const std::array<std::uint32_t, 16>& rgb,
              std::uint32_t border, std::uint32_t* pixels, int pitch) const;
  // Into a target that holds the last render of `display` at this size and
  // in these colours: only the output rows that show source rows
  // `changed`, which it returns (empty when `changed` is).
  RowSpan RenderRows(const Display& display,
                     const std::array<std::uint32_t, 16>& rgb,
                     std::uint32_t border, std::uint32_t* pixels, int pitch,
                     RowSpan changed) const;
  const PictureRect& rect() const { return rect_; }
  int target_w() const { return target_w_; }
  int target_h() const { return target_h_; }

 private:
  // For one output column (or row): the two source pixels and the weight
  // of the second, 0..256.
  struct Tap {
    int a, b, weight;
  };
  static std::vector<Tap> Taps(int out, int source, int factor);

  // One picture row at the target width: row `y` of the source, each
  // column tap sampled.
  void WidenRow(const std::uint8_t* source_row,
                const std::array<std::uint32_t, 16>& rgb,
                std::uint32_t* out) const;
  // Source row `y` widened into its own slot of `wide_`.
  void WidenOwn(const Display& display,
                const std::array<std::uint32_t, 16>& rgb, int y) const;
  // Output rows `span`, from the widened rows.
  void EmitRows(std::uint32_t border, std::uint32_t* pixels, int pitch,
                RowSpan span) const;

  int target_w_ = 0, target_h_ = 0;
  PictureRect rect_;
  std::vector<Tap> columns_, rows_;
  int plain_factor_ = 0;  // columns are whole copies this wide; 0 if not
  // The source rows widened, reused from frame to frame; a row equal to
  // the one above it shares that row's slot.
  mutable std::vector<std::uint32_t> wide_;
  mutable std::array<int, Display::kHeight> slot_{};
};

}  // namespace chirovista
