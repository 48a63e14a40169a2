#include "platform/ega/scaler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Byte shuffles widen rows sixteen columns at a time, where the processor
// has them (asked at run time).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CHIROVISTA_SCALER_SSSE3 1
#include <tmmintrin.h>
#else
#define CHIROVISTA_SCALER_SSSE3 0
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

void Scaler::Configure(int target_w, int target_h, PixelAspect aspect,
                       Widening widening) {
  target_w_ = target_w;
  target_h_ = target_h;
  rect_ = FitPicture(target_w, target_h, aspect);
  const int kx = std::max(1, rect_.w / Display::kWidth);
  const int ky = std::max(1, rect_.h / Display::kHeight);
  columns_ = Taps(rect_.w, Display::kWidth, kx);
  rows_ = Taps(rect_.h, Display::kHeight, ky);
  // Who owns which columns. Taps run left to right, so each source pixel's
  // columns are one stretch: its own colour, then those mixed with the next
  // pixel. Any other order (a picture narrower than the source skips
  // pixels) is widened column by column.
  owned_.assign(Display::kWidth + 1, 0);
  mixed_.assign(Display::kWidth, 0);
  bool by_runs = rect_.w >= Display::kWidth;
  int x = -1;
  for (int u = 0; u < rect_.w && by_runs; ++u) {
    const Tap& col = columns_[static_cast<std::size_t>(u)];
    const bool mixes = col.b != col.a;
    if (col.a != x) {
      by_runs = col.a == x + 1 && !mixes;
      x = col.a;
      owned_[static_cast<std::size_t>(x)] = u;
      mixed_[static_cast<std::size_t>(x)] = -1;
    } else if (mixes != (mixed_[static_cast<std::size_t>(x)] >= 0)) {
      by_runs = mixes && col.b == x + 1;  // the first mixed column
      mixed_[static_cast<std::size_t>(x)] = u;
    }
  }
  if (by_runs && x == Display::kWidth - 1) {
    owned_[Display::kWidth] = rect_.w;
    for (int p = 0; p < Display::kWidth; ++p) {
      auto& m = mixed_[static_cast<std::size_t>(p)];
      if (m < 0) m = owned_[static_cast<std::size_t>(p) + 1];
    }
  } else {
    owned_.clear();
    mixed_.clear();
  }
  PlanBlocks(widening);
  wide_stride_ = static_cast<std::size_t>(rect_.w) + kBlock;
  wide_.assign(wide_stride_ * 2, 0);
}

void Scaler::PlanBlocks(Widening widening) {
  blocks_.clear();
  tails_.clear();
  mixes_ = false;
#if CHIROVISTA_SCALER_SSSE3
  if (owned_.empty() || widening == Widening::kPortable ||
      !__builtin_cpu_supports("ssse3")) {
    return;
  }
  // Where pixel x and x + 1 differ, two neighbouring columns are written
  // from their colours: the mixed ones, or (a stretch of one or none) the
  // last solid column of x or the first of x + 1 by weights 0 and 256.
  tails_.resize(Display::kWidth - 1);
  for (int x = 0; x + 1 < Display::kWidth; ++x) {
    const int first = mixed_[static_cast<std::size_t>(x)];
    const int end = owned_[static_cast<std::size_t>(x) + 1];
    if (end - first > 2) {
      tails_.clear();
      mixes_ = false;
      return;
    }
    const int at = end - first == 2 ? first : end - 1;
    auto weight = [&](int u) {
      if (u >= end) return 256;
      return u < first ? 0 : columns_[static_cast<std::size_t>(u)].weight;
    };
    Tail& tail = tails_[static_cast<std::size_t>(x)];
    tail.at = at;
    for (std::size_t lane = 0; lane < 8; ++lane) {
      const int w = weight(at + static_cast<int>(lane / 4));
      tail.take[lane] = static_cast<std::int16_t>(w);
      tail.keep[lane] = static_cast<std::int16_t>(256 - w);
    }
    mixes_ = mixes_ || first < end;
  }
  // Sixteen columns take their colours from sixteen source pixels at most,
  // as every source pixel owns one column or more.
  blocks_.resize(static_cast<std::size_t>((rect_.w + kBlock - 1) / kBlock));
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    Block& block = blocks_[b];
    const int u0 = static_cast<int>(b) * kBlock;
    block.from = std::min(columns_[static_cast<std::size_t>(u0)].a,
                          Display::kWidth - kBlock);
    for (int j = 0; j < kBlock; ++j) {
      const int u = u0 + j;
      block.pick[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(
          u < rect_.w ? columns_[static_cast<std::size_t>(u)].a - block.from
                      : 0);
    }
  }
#else
  static_cast<void>(widening);
#endif
}

namespace {

// Fills `count` pixels from `out` with `colour`; may write up to three more.
void Splat(std::uint32_t* out, int count, std::uint32_t colour) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
  for (int i = 0; i < count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#else
  std::fill(out, out + count, colour);
#endif
}

// Calls `f(x)` for each source pixel x that differs from pixel x + 1, left
// to right.
template <typename F>
void ForEachChange(const std::uint8_t* row, F f) {
  constexpr int kWords = (Display::kWidth + 63) / 64;
  std::array<std::uint64_t, kWords> changes{};  // bit x % 64 of word x / 64
  int x = 0;
#if defined(__SSE2__)
  // Sixteen neighbours at a time, never reading past the row's last pixel.
  for (; x + 17 <= Display::kWidth; x += 16) {
    const __m128i here =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
    const auto differ = static_cast<std::uint64_t>(
        ~_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)) & 0xFFFF);
    changes[static_cast<std::size_t>(x / 64)] |= differ << (x % 64);
  }
#endif
  for (; x + 1 < Display::kWidth; ++x) {
    if (row[x] != row[x + 1]) {
      changes[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
    }
  }
  for (std::size_t word = 0; word < changes.size(); ++word) {
    for (std::uint64_t bits = changes[word]; bits != 0; bits &= bits - 1) {
      f(static_cast<int>(word) * 64 + std::countr_zero(bits));
    }
  }
}

#if CHIROVISTA_SCALER_SSSE3
// Sixteen output columns at a time: their source pixels' colour numbers
// gathered by one byte shuffle, each byte of the colours looked up by
// another, the pixels interleaved from those bytes.
__attribute__((target("ssse3"))) void WidenBlocksSsse3(
    const std::uint8_t* source_row, const std::array<std::uint32_t, 16>& rgb,
    const std::vector<Scaler::Block>& blocks, std::uint32_t* out) {
  auto plane = [&rgb](int byte) {
    alignas(16) std::array<std::uint8_t, 16> bytes{};
    for (std::size_t c = 0; c < bytes.size(); ++c) {
      bytes[c] = static_cast<std::uint8_t>(rgb[c] >> (8 * byte));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data()));
  };
  const __m128i plane0 = plane(0), plane1 = plane(1), plane2 = plane(2),
                plane3 = plane(3);
  for (const Scaler::Block& block : blocks) {
    const __m128i source = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(source_row + block.from));
    const __m128i index = _mm_shuffle_epi8(
        source,
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.pick.data())));
    const __m128i b0 = _mm_shuffle_epi8(plane0, index);
    const __m128i b1 = _mm_shuffle_epi8(plane1, index);
    const __m128i b2 = _mm_shuffle_epi8(plane2, index);
    const __m128i b3 = _mm_shuffle_epi8(plane3, index);
    const __m128i lo01 = _mm_unpacklo_epi8(b0, b1);
    const __m128i hi01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i lo23 = _mm_unpacklo_epi8(b2, b3);
    const __m128i hi23 = _mm_unpackhi_epi8(b2, b3);
    auto* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(lo01, lo23));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo01, lo23));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi01, hi23));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi01, hi23));
    out += 16;
  }
}

// Two neighbouring columns between colours p and q, by the tail's weights.
void MixTail(const Scaler::Tail& tail, std::uint32_t p, std::uint32_t q,
             std::uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i from =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(p)), zero);
  const __m128i to =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(q)), zero);
  const __m128i keep =
      _mm_load_si128(reinterpret_cast<const __m128i*>(tail.keep.data()));
  const __m128i take =
      _mm_load_si128(reinterpret_cast<const __m128i*>(tail.take.data()));
  const __m128i mixed = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(from, keep), _mm_mullo_epi16(to, take)), 8);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + tail.at),
                   _mm_packus_epi16(mixed, mixed));
}

#endif

}  // namespace

void Scaler::WidenByRuns(const std::uint8_t* source_row,
                         const std::array<std::uint32_t, 16>& rgb,
                         std::uint32_t* out) const {
  // A run of one colour fills all its pixels' columns, the mixed ones at
  // its end too; those are then mixed with the next run's colour. The next
  // run's fill starts past them, over whatever the stores overran.
  auto run = [&](int first, int end) {
    const std::uint32_t colour = rgb[source_row[first]];
    const int from = owned_[static_cast<std::size_t>(first)];
    Splat(out + from, owned_[static_cast<std::size_t>(end)] - from, colour);
    if (end == Display::kWidth) return;
    const std::uint32_t next = rgb[source_row[end]];
    for (int u = mixed_[static_cast<std::size_t>(end) - 1];
         u < owned_[static_cast<std::size_t>(end)]; ++u) {
      out[u] = Mix(colour, next, columns_[static_cast<std::size_t>(u)].weight);
    }
  };
  int first = 0;
  ForEachChange(source_row, [&](int x) {
    run(first, x + 1);
    first = x + 1;
  });
  run(first, Display::kWidth);
}

void Scaler::WidenRow(const std::uint8_t* source_row,
                      const std::array<std::uint32_t, 16>& rgb,
                      std::uint32_t* out) const {
#if CHIROVISTA_SCALER_SSSE3
  if (!blocks_.empty()) {
    WidenBlocksSsse3(source_row, rgb, blocks_, out);
    if (!mixes_) return;
    // Where the colour changes, the columns between the two pixels mixed.
    ForEachChange(source_row, [&](int x) {
      MixTail(tails_[static_cast<std::size_t>(x)], rgb[source_row[x]],
              rgb[source_row[x + 1]], out);
    });
    return;
  }
#endif
  if (!owned_.empty()) {
    WidenByRuns(source_row, rgb, out);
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

void Scaler::MixWideRows(const Display& display, const Tap& row,
                         const std::uint32_t* upper, const std::uint32_t* lower,
                         std::uint32_t* out) const {
  if (owned_.empty()) {
    MixRows(upper, lower, row.weight, out, rect_.w);
    return;
  }
  // Where the two source rows agree, sixteen pixels at a time, their
  // widened rows agree too (a column mixed with the next pixel included):
  // copied. Only the rest is mixed.
  const std::uint8_t* a = display.pixels().data() +
                          static_cast<std::ptrdiff_t>(row.a) * Display::kWidth;
  const std::uint8_t* b = display.pixels().data() +
                          static_cast<std::ptrdiff_t>(row.b) * Display::kWidth;
  constexpr int kChunk = 16;
  static_assert(Display::kWidth % kChunk == 0);
  auto differ = [a, b](int x) {
    return std::memcmp(a + x, b + x, kChunk) != 0;
  };
  auto copy = [&](int from, int to) {
    std::memcpy(out + from, upper + from,
                static_cast<std::size_t>(to - from) * sizeof *out);
  };
  int done = 0;  // output columns before this are written
  for (int x = 0; x < Display::kWidth; x += kChunk) {
    if (!differ(x)) continue;
    const int first = x;
    while (x + kChunk < Display::kWidth && differ(x + kChunk)) x += kChunk;
    const int from =
        first == 0 ? 0 : mixed_[static_cast<std::size_t>(first) - 1];
    const int to = owned_[static_cast<std::size_t>(x) + kChunk];
    copy(done, from);
    MixRows(upper + from, lower + from, row.weight, out + from, to - from);
    done = to;
  }
  copy(done, rect_.w);
}

void Scaler::EmitRows(const Display& display,
                      const std::array<std::uint32_t, 16>& rgb,
                      std::uint32_t border, std::uint32_t* pixels, int pitch,
                      RowSpan span) const {
  const auto width = static_cast<std::size_t>(rect_.w);
  // The output rows take source rows in order, one or two at a time: two
  // widened rows are kept, each widened once, the one used longer ago
  // replaced. A row equal to the one kept is not widened at all.
  std::array<int, 2> kept = {-1, -1};
  std::size_t newer = 0;
  auto widened = [&](int y) -> const std::uint32_t* {
    const std::uint8_t* source =
        display.pixels().data() +
        static_cast<std::ptrdiff_t>(y) * Display::kWidth;
    const auto hit = [&](std::size_t i) {
      newer = i;
      return wide_.data() + i * wide_stride_;
    };
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i] == y) return hit(i);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i] >= 0 && std::memcmp(source,
                                      display.pixels().data() +
                                          static_cast<std::ptrdiff_t>(kept[i]) *
                                              Display::kWidth,
                                      Display::kWidth) == 0) {
        return hit(i);
      }
    }
    newer = 1 - newer;
    kept[newer] = y;
    std::uint32_t* row = wide_.data() + newer * wide_stride_;
    WidenRow(source, rgb, row);
    return row;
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
    const std::uint32_t* upper = widened(row.a);
    std::uint32_t* out = line + rect_.x;
    if (row.weight == 0) {
      std::memcpy(out, upper, width * sizeof *out);
      continue;
    }
    const std::uint32_t* lower = widened(row.b);
    if (upper == lower) {
      std::memcpy(out, upper, width * sizeof *out);
    } else {
      MixWideRows(display, row, upper, lower, out);
    }
  }
}

void Scaler::Render(const Display& display,
                    const std::array<std::uint32_t, 16>& rgb,
                    std::uint32_t border, std::uint32_t* pixels,
                    int pitch) const {
  EmitRows(display, rgb, border, pixels, pitch, {0, target_h_ - 1});
}

RowSpan Scaler::RenderRows(const Display& display,
                           const std::array<std::uint32_t, 16>& rgb,
                           std::uint32_t border, std::uint32_t* pixels,
                           int pitch, RowSpan changed) const {
  if (changed.empty()) return {};
  const int first = std::max(changed.first, 0);
  const int last = std::min(changed.last, Display::kHeight - 1);
  RowSpan out{target_h_, -1};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].b >= first && rows_[i].a <= last) {
      const int y = rect_.y + static_cast<int>(i);
      out.first = std::min(out.first, y);
      out.last = y;
    }
  }
  if (out.empty()) return {};
  EmitRows(display, rgb, border, pixels, pitch, out);
  return out;
}

}  // namespace chirovista
