#include "platform/ega/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chirovista {
namespace {

constexpr int kShownHeight4By3 = 480;  // 350 lines shown 48/35 times as tall

// Each byte (a * (256 - weight) + b * weight) >> 8. Two bytes at a time in
// 16-bit lanes: a lane's sum is at most 255 * 256, so lanes never meet.
std::uint32_t Mix(std::uint32_t p, std::uint32_t q, int weight) {
  constexpr std::uint32_t kLanes = 0x00FF00FF;
  const auto w = static_cast<std::uint32_t>(weight);
  const std::uint32_t rb =
      (((p & kLanes) * (256 - w) + (q & kLanes) * w) >> 8) & kLanes;
  const std::uint32_t ga =
      ((((p >> 8) & kLanes) * (256 - w) + ((q >> 8) & kLanes) * w) >> 8) &
      kLanes;
  return rb | (ga << 8);
}

// A row of `count` pixels mixed from two, byte by byte as Mix does; sixteen
// bytes at a time where the processor has SSE2 (every x86-64 does).
void MixRows(const std::uint32_t* upper, const std::uint32_t* lower, int weight,
             std::uint32_t* out, int count) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const std::size_t bytes = static_cast<std::size_t>(count) * 4;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i zero = _mm_setzero_si128();
  // A lane's sum is at most 255 * 256: it fits 16 bits unsigned.
  auto half = [&](__m128i x, __m128i y) {
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(x, keep), _mm_mullo_epi16(y, take)), 8);
  };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    // Most of two neighbouring rows is alike, and alike mixes to itself.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), x);
      continue;
    }
    const __m128i low =
        half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i high =
        half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                     _mm_packus_epi16(low, high));
  }
#endif
  const auto keep_byte = static_cast<unsigned>(256 - weight);
  const auto take_byte = static_cast<unsigned>(weight);
  for (; i < bytes; ++i) {
    o[i] =
        static_cast<std::uint8_t>((a[i] * keep_byte + b[i] * take_byte) >> 8);
  }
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
  // Whole factors across (1280 = 2 x 640): each source pixel copied.
  plain_factor_ = rect_.w == Display::kWidth * kx ? kx : 0;
  wide_.assign(static_cast<std::size_t>(rect_.w) * Display::kHeight, 0);
}

void Scaler::WidenRow(const std::uint8_t* source_row,
                      const std::array<std::uint32_t, 16>& rgb,
                      std::uint32_t* out) const {
  if (plain_factor_ > 0) {
    // Run by run: a picture's rows are long stretches of one colour.
    const int k = plain_factor_;
    int x = 0;
    while (x < Display::kWidth) {
      const std::uint8_t colour = source_row[x];
      int end = x + 1;
      while (end < Display::kWidth && source_row[end] == colour) ++end;
      std::fill(out + static_cast<std::ptrdiff_t>(x) * k,
                out + static_cast<std::ptrdiff_t>(end) * k, rgb[colour]);
      x = end;
    }
    return;
  }
  for (const Tap& col : columns_) {
    const std::uint32_t p = rgb[source_row[col.a]];
    const std::uint8_t b = source_row[col.b];
    *out++ = col.weight == 0 || source_row[col.a] == b
                 ? p
                 : Mix(p, rgb[b], col.weight);
  }
}

void Scaler::WidenOwn(const Display& display,
                      const std::array<std::uint32_t, 16>& rgb, int y) const {
  WidenRow(display.pixels().data() +
               static_cast<std::ptrdiff_t>(y) * Display::kWidth,
           rgb, wide_.data() + static_cast<std::size_t>(y) * rect_.w);
  slot_[static_cast<std::size_t>(y)] = y;
}

namespace {

// The letterbox: `count` pixels of `border`, by memset where its four bytes
// are one (black on most surfaces).
void FillBorder(std::uint32_t* out, int count, std::uint32_t border) {
  if (count <= 0) return;
  if ((border & 0xFFu) * 0x01010101u == border) {
    std::memset(out, static_cast<int>(border & 0xFFu),
                static_cast<std::size_t>(count) * sizeof *out);
  } else {
    std::fill(out, out + count, border);
  }
}

}  // namespace

void Scaler::EmitRows(std::uint32_t border, std::uint32_t* pixels, int pitch,
                      RowSpan span) const {
  const auto width = static_cast<std::size_t>(rect_.w);
  auto wide = [this, width](int row) {
    return wide_.data() +
           static_cast<std::size_t>(slot_[static_cast<std::size_t>(row)]) *
               width;
  };
  // Each output row a copy of one widened row, or two mixed.
  for (int y = span.first; y <= span.last; ++y) {
    std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < rect_.y || y >= rect_.y + rect_.h) {
      FillBorder(line, target_w_, border);
      continue;
    }
    FillBorder(line, rect_.x, border);
    FillBorder(line + rect_.x + rect_.w, target_w_ - rect_.x - rect_.w, border);
    const Tap& row = rows_[static_cast<std::size_t>(y - rect_.y)];
    const std::uint32_t* upper = wide(row.a);
    const std::uint32_t* lower = wide(row.b);
    std::uint32_t* out = line + rect_.x;
    if (row.weight == 0 || upper == lower) {
      std::memcpy(out, upper, width * sizeof *out);
    } else {
      MixRows(upper, lower, row.weight, out, rect_.w);
    }
  }
}

void Scaler::Render(const Display& display,
                    const std::array<std::uint32_t, 16>& rgb,
                    std::uint32_t border, std::uint32_t* pixels,
                    int pitch) const {
  const std::uint8_t* source = display.pixels().data();
  // First across: each source row at the picture's width, once, and a row
  // equal to the one above it not at all.
  for (int y = 0; y < Display::kHeight; ++y) {
    const std::uint8_t* row =
        source + static_cast<std::ptrdiff_t>(y) * Display::kWidth;
    if (y > 0 &&
        std::memcmp(row, row - Display::kWidth, Display::kWidth) == 0) {
      slot_[static_cast<std::size_t>(y)] =
          slot_[static_cast<std::size_t>(y - 1)];
      continue;
    }
    WidenOwn(display, rgb, y);
  }
  EmitRows(border, pixels, pitch, {0, target_h_ - 1});
}

RowSpan Scaler::RenderRows(const Display& display,
                           const std::array<std::uint32_t, 16>& rgb,
                           std::uint32_t border, std::uint32_t* pixels,
                           int pitch, RowSpan changed) const {
  if (changed.empty()) return {};
  const int first = std::max(changed.first, 0);
  const int last = std::min(changed.last, Display::kHeight - 1);
  for (int y = first; y <= last; ++y) WidenOwn(display, rgb, y);
  // Rows below that shared a changed row's slot keep their own picture.
  for (int y = last + 1; y < Display::kHeight; ++y) {
    const int shared = slot_[static_cast<std::size_t>(y)];
    if (shared >= first && shared <= last) WidenOwn(display, rgb, y);
  }
  RowSpan out{target_h_, -1};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].b >= first && rows_[i].a <= last) {
      const int y = rect_.y + static_cast<int>(i);
      out.first = std::min(out.first, y);
      out.last = y;
    }
  }
  if (out.empty()) return {};
  EmitRows(border, pixels, pitch, out);
  return out;
}

}  // namespace chirovista
