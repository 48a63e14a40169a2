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

// The height the 350 lines are shown at, 640 wide: 48/35 times as tall at
// the monitor's 4:3, as they are in square pixels.
inline constexpr int kShownHeight4By3 = 480;
constexpr int ShownHeight(PixelAspect aspect) {
  return aspect == PixelAspect::k4By3 ? kShownHeight4By3 : 350;
}
// How rows are widened: the fastest way this processor has, sixteen
// columns at a time at most, or the way every processor has (the same
// pixels; tests compare the three).
enum class Widening { kFastest, kSixteen, kPortable };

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
  // The widening's plan, for its helpers in scaler.cpp. Sixteen output
  // columns: the first of the sixteen source pixels they take their
  // colours from, and which of those each takes.
  struct Block {
    std::array<std::uint8_t, 16> pick;
    int from;
  };
  // Columns `at` and `at + 1`, mixed from a source pixel and the next by
  // 16-bit weights, four lanes a column.
  struct Tail {
    alignas(16) std::array<std::int16_t, 8> keep;
    alignas(16) std::array<std::int16_t, 8> take;
    int at;
  };

  void Configure(int target_w, int target_h, PixelAspect aspect,
                 Widening widening = Widening::kFastest);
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

  // One picture row at the target width, and not a pixel more (it may be
  // widened straight into the output): row `y` of the source, each column
  // tap sampled. Where the picture is at least as wide as the
  // source (every source pixel then owns a stretch of columns): sixteen
  // columns at a time and mixed where the colour changes, or run by run of
  // one colour; column by column where it is narrower.
  void WidenRow(const std::uint8_t* source_row,
                const std::array<std::uint32_t, 16>& rgb,
                std::uint32_t* out) const;
  void WidenByRuns(const std::uint8_t* source_row,
                   const std::array<std::uint32_t, 16>& rgb,
                   std::uint32_t* out) const;
  // Output rows `span`, each source row they show widened once.
  void EmitRows(const Display& display,
                const std::array<std::uint32_t, 16>& rgb, std::uint32_t border,
                std::uint32_t* pixels, int pitch, RowSpan span) const;
  // One output row that mixes two widened rows.
  void MixWideRows(const Display& display, const Tap& row,
                   const std::uint32_t* upper, const std::uint32_t* lower,
                   std::uint32_t* out) const;

  int target_w_ = 0, target_h_ = 0;
  PictureRect rect_;
  std::vector<Tap> columns_, rows_;
  // Source pixel x owns output columns [owned_[x], owned_[x + 1]), the last
  // from mixed_[x] on mixed with pixel x + 1; empty when the picture is
  // narrower than the source.
  std::vector<int> owned_, mixed_;
  // For each source row, the first picture row that shows it alone, or -1.
  std::vector<int> first_alone_;
  // Widening sixteen columns at a time where the processor can: the
  // blocks, and for each source pixel the columns it mixes with the next.
  // Both empty where it can't.
  static constexpr int kBlock = 16;
  void PlanBlocks(Widening widening);
  std::vector<Block> blocks_;
  std::vector<Tail> tails_;
  bool mixes_ = false;
  // Thirty-two columns at a time, and mixing too.
  bool avx2_ = false;
  // A widened row's words: the picture's width and room to spare.
  std::size_t wide_stride_ = 0;
  // Room for two widened rows, used while a frame is made for rows that
  // no output row shows alone.
  mutable std::vector<std::uint32_t> wide_;
};

}  // namespace chirovista
