#include "platform/scaler.h"

#include <algorithm>
#include <cmath>

namespace chirovista {
namespace {

constexpr int kShownHeight4By3 = 480;  // 350 lines shown 48/35 times as tall

std::uint32_t Mix(std::uint32_t p, std::uint32_t q, int weight) {
  if (weight == 0 || p == q) return p;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((p >> shift) & 0xFF);
    const int b = static_cast<int>((q >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((a * (256 - weight) + b * weight) >> 8)
           << shift;
  }
  return out;
}

}  // namespace

PictureRect FitPicture(int target_w, int target_h, PixelAspect aspect) {
  PictureRect rect;
  if (aspect == PixelAspect::kSquare) {
    const int k =
        std::min(target_w / Display::kWidth, target_h / Display::kHeight);
    if (k >= 1) {
      rect.w = Display::kWidth * k;
      rect.h = Display::kHeight * k;
    } else {  // smaller than the picture: shrink, keeping the shape
      const double f =
          std::min(static_cast<double>(target_w) / Display::kWidth,
                   static_cast<double>(target_h) / Display::kHeight);
      rect.w = std::max(1, static_cast<int>(Display::kWidth * f));
      rect.h = std::max(1, static_cast<int>(Display::kHeight * f));
    }
  } else {
    // The widest 4:3 rectangle that fits.
    rect.w = std::min(target_w, target_h * Display::kWidth / kShownHeight4By3);
    rect.h = rect.w * kShownHeight4By3 / Display::kWidth;
    rect.w = std::max(rect.w, 1);
    rect.h = std::max(rect.h, 1);
  }
  rect.x = (target_w - rect.w) / 2;
  rect.y = (target_h - rect.h) / 2;
  return rect;
}

std::vector<Scaler::Tap> Scaler::Taps(int out, int source, int factor) {
  // The whole-factor image is source * factor wide; each output pixel
  // samples it linearly at its centre.
  const int sharp = source * factor;
  std::vector<Tap> taps(static_cast<std::size_t>(out));
  for (int u = 0; u < out; ++u) {
    const double s = (u + 0.5) * sharp / out - 0.5;
    int i0 = static_cast<int>(std::floor(s));
    double f = s - i0;
    if (i0 < 0) {
      i0 = 0;
      f = 0;
    }
    const int i1 = std::min(i0 + 1, sharp - 1);
    i0 = std::min(i0, sharp - 1);
    Tap tap{i0 / factor, i1 / factor, static_cast<int>(std::lround(f * 256))};
    if (tap.a == tap.b || tap.weight == 0) tap = {tap.a, tap.a, 0};
    if (tap.weight >= 256) tap = {tap.b, tap.b, 0};
    taps[static_cast<std::size_t>(u)] = tap;
  }
  return taps;
}

void Scaler::Configure(int target_w, int target_h, PixelAspect aspect) {
  target_w_ = target_w;
  target_h_ = target_h;
  rect_ = FitPicture(target_w, target_h, aspect);
  const int kx = std::max(1, rect_.w / Display::kWidth);
  const int ky = std::max(1, rect_.h / Display::kHeight);
  columns_ = Taps(rect_.w, Display::kWidth, kx);
  rows_ = Taps(rect_.h, Display::kHeight, ky);
}

void Scaler::Render(const Display& display,
                    const std::array<std::uint32_t, 16>& rgb,
                    std::uint32_t border, std::uint32_t* pixels,
                    int pitch) const {
  const std::uint8_t* source = display.pixels().data();
  for (int y = 0; y < target_h_; ++y) {
    std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < rect_.y || y >= rect_.y + rect_.h) {
      std::fill(line, line + target_w_, border);
      continue;
    }
    std::fill(line, line + rect_.x, border);
    std::fill(line + rect_.x + rect_.w, line + target_w_, border);
    const Tap& row = rows_[static_cast<std::size_t>(y - rect_.y)];
    const std::uint8_t* upper =
        source + static_cast<std::ptrdiff_t>(row.a) * Display::kWidth;
    const std::uint8_t* lower =
        source + static_cast<std::ptrdiff_t>(row.b) * Display::kWidth;
    std::uint32_t* out = line + rect_.x;
    for (const Tap& col : columns_) {
      std::uint32_t p = rgb[upper[col.a]];
      if (col.weight != 0) p = Mix(p, rgb[upper[col.b]], col.weight);
      if (row.weight != 0) {
        std::uint32_t q = rgb[lower[col.a]];
        if (col.weight != 0) q = Mix(q, rgb[lower[col.b]], col.weight);
        p = Mix(p, q, row.weight);
      }
      *out++ = p;
    }
  }
}

}  // namespace chirovista
