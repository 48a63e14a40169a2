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
#include <immintrin.h>
#else
#define CHIROVISTA_SCALER_SSSE3 0
#endif

namespace chirovista {
namespace {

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

// Sixteen bytes of two rows mixed as Mix does: a lane's sum is at most
// 255 * 256, so it fits 16 bits unsigned.
#if defined(__SSE2__)
inline __m128i MixSixteen(__m128i x, __m128i y, __m128i keep, __m128i take) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [&](__m128i p, __m128i q) {
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(p, keep), _mm_mullo_epi16(q, take)), 8);
  };
  return _mm_packus_epi16(
      half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
      half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
}
#endif

// A row of `count` pixels mixed from two, byte by byte as Mix does; sixteen
// bytes at a time where the processor has SSE2 (every x86-64 does), the
// sixteen alike passed over unmixed where `alike_likely`.
void MixRows(const std::uint32_t* upper, const std::uint32_t* lower, int weight,
             std::uint32_t* out, int count, bool alike_likely) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const std::size_t bytes = static_cast<std::size_t>(count) * 4;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    // Alike mixes to itself.
    if (alike_likely && _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), x);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                     MixSixteen(x, y, keep, take));
  }
#else
  static_cast<void>(alike_likely);
#endif
  const auto keep_byte = static_cast<unsigned>(256 - weight);
  const auto take_byte = static_cast<unsigned>(weight);
  for (; i < bytes; ++i) {
    o[i] =
        static_cast<std::uint8_t>((a[i] * keep_byte + b[i] * take_byte) >> 8);
  }
}

#if CHIROVISTA_SCALER_SSSE3
__attribute__((target("avx2"), always_inline)) inline __m256i MixHalfAvx2(
    __m256i p, __m256i q, __m256i keep, __m256i take) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, keep),
                                            _mm256_mullo_epi16(q, take)),
                           8);
}

// The same, thirty-two bytes at a time (AVX2, asked at run time), every
// byte mixed: for stretches where the source rows differ.
__attribute__((target("avx2"))) void MixRowsAvx2(const std::uint32_t* upper,
                                                 const std::uint32_t* lower,
                                                 int weight, std::uint32_t* out,
                                                 int count) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const std::size_t bytes = static_cast<std::size_t>(count) * 4;
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(256 - weight));
  const __m256i take = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i zero = _mm256_setzero_si256();
  // Unpacking and packing both work within 128-bit lanes: the order holds.
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i x =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(o + i),
        _mm256_packus_epi16(
            MixHalfAvx2(_mm256_unpacklo_epi8(x, zero),
                        _mm256_unpacklo_epi8(y, zero), keep, take),
            MixHalfAvx2(_mm256_unpackhi_epi8(x, zero),
                        _mm256_unpackhi_epi8(y, zero), keep, take)));
  }
  MixRows(upper + i / 4, lower + i / 4, weight, out + i / 4,
          count - static_cast<int>(i / 4), false);
}
#endif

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
  first_alone_.assign(Display::kHeight, -1);
  for (std::size_t i = rows_.size(); i-- > 0;) {
    if (rows_[i].weight == 0) {
      first_alone_[static_cast<std::size_t>(rows_[i].a)] = static_cast<int>(i);
    }
  }
  PlanBlocks(widening);
  wide_stride_ = static_cast<std::size_t>(rect_.w) + kBlock;
  wide_.assign(wide_stride_ * 2, 0);
}

void Scaler::PlanBlocks(Widening widening) {
  blocks_.clear();
  tails_.clear();
  mixes_ = false;
  avx2_ = false;
#if CHIROVISTA_SCALER_SSSE3
  if (owned_.empty() || widening == Widening::kPortable ||
      !__builtin_cpu_supports("ssse3")) {
    return;
  }
  avx2_ = widening == Widening::kFastest && __builtin_cpu_supports("avx2");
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

// Fills `count` pixels from `out` with `colour`, and no more: a row may be
// widened straight into the output.
void Splat(std::uint32_t* out, int count, std::uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 4 <= count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  std::fill(out + i, out + count, colour);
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
// Byte k of each of the sixteen colours, in plane k.
struct Planes {
  __m128i plane[4];
};

// Sixteen output columns at a time: their source pixels' colour numbers
// gathered by one byte shuffle, each byte of the colours looked up by
// another, the pixels interleaved from those bytes.
__attribute__((target("ssse3"), always_inline)) inline void WidenBlockSsse3(
    const std::uint8_t* source_row, const Scaler::Block& block,
    const Planes& planes, std::uint32_t* out) {
  const __m128i source = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(source_row + block.from));
  const __m128i index = _mm_shuffle_epi8(
      source,
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.pick.data())));
  const __m128i b0 = _mm_shuffle_epi8(planes.plane[0], index);
  const __m128i b1 = _mm_shuffle_epi8(planes.plane[1], index);
  const __m128i b2 = _mm_shuffle_epi8(planes.plane[2], index);
  const __m128i b3 = _mm_shuffle_epi8(planes.plane[3], index);
  const __m128i lo01 = _mm_unpacklo_epi8(b0, b1);
  const __m128i hi01 = _mm_unpackhi_epi8(b0, b1);
  const __m128i lo23 = _mm_unpacklo_epi8(b2, b3);
  const __m128i hi23 = _mm_unpackhi_epi8(b2, b3);
  auto* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_unpacklo_epi16(lo01, lo23));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo01, lo23));
  _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi01, hi23));
  _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi01, hi23));
}

// A row of `width` pixels block by block, and no more: the last block, if
// short, through a scratch block.
Planes PlanesOf(const std::array<std::uint32_t, 16>& rgb) {
  Planes planes{};
  for (std::size_t k = 0; k < 4; ++k) {
    alignas(16) std::array<std::uint8_t, 16> bytes{};
    for (std::size_t c = 0; c < bytes.size(); ++c) {
      bytes[c] = static_cast<std::uint8_t>(rgb[c] >> (8 * k));
    }
    planes.plane[k] =
        _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data()));
  }
  return planes;
}

__attribute__((target("ssse3"))) void WidenLastBlock(
    const std::uint8_t* source_row, const Planes& planes,
    const std::vector<Scaler::Block>& blocks, int width, std::uint32_t* out) {
  const std::size_t whole = static_cast<std::size_t>(width) / 16;
  if (whole < blocks.size()) {
    std::array<std::uint32_t, 16> last{};
    WidenBlockSsse3(source_row, blocks[whole], planes, last.data());
    std::copy_n(last.data(), width % 16, out + whole * 16);
  }
}

__attribute__((target("ssse3"))) void WidenBlocksSsse3(
    const std::uint8_t* source_row, const std::array<std::uint32_t, 16>& rgb,
    const std::vector<Scaler::Block>& blocks, int width, std::uint32_t* out) {
  const Planes planes = PlanesOf(rgb);
  const std::size_t whole = static_cast<std::size_t>(width) / 16;
  for (std::size_t b = 0; b < whole; ++b) {
    WidenBlockSsse3(source_row, blocks[b], planes, out + b * 16);
  }
  WidenLastBlock(source_row, planes, blocks, width, out);
}

__attribute__((target("avx2"), always_inline)) inline __m256i Load2(
    const void* lo, const void* hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

// Two blocks at a time (AVX2, asked at run time), one in each 128-bit lane;
// the lanes' pixels then put back in order.
__attribute__((target("avx2"))) void WidenBlocksAvx2(
    const std::uint8_t* source_row, const std::array<std::uint32_t, 16>& rgb,
    const std::vector<Scaler::Block>& blocks, int width, std::uint32_t* out) {
  const Planes planes = PlanesOf(rgb);
  const __m256i plane0 = _mm256_broadcastsi128_si256(planes.plane[0]);
  const __m256i plane1 = _mm256_broadcastsi128_si256(planes.plane[1]);
  const __m256i plane2 = _mm256_broadcastsi128_si256(planes.plane[2]);
  const __m256i plane3 = _mm256_broadcastsi128_si256(planes.plane[3]);
  const std::size_t whole = static_cast<std::size_t>(width) / 16;
  std::size_t b = 0;
  for (; b + 2 <= whole; b += 2) {
    const Scaler::Block& first = blocks[b];
    const Scaler::Block& second = blocks[b + 1];
    const __m256i index = _mm256_shuffle_epi8(
        Load2(source_row + first.from, source_row + second.from),
        Load2(first.pick.data(), second.pick.data()));
    const __m256i b0 = _mm256_shuffle_epi8(plane0, index);
    const __m256i b1 = _mm256_shuffle_epi8(plane1, index);
    const __m256i b2 = _mm256_shuffle_epi8(plane2, index);
    const __m256i b3 = _mm256_shuffle_epi8(plane3, index);
    const __m256i lo01 = _mm256_unpacklo_epi8(b0, b1);
    const __m256i hi01 = _mm256_unpackhi_epi8(b0, b1);
    const __m256i lo23 = _mm256_unpacklo_epi8(b2, b3);
    const __m256i hi23 = _mm256_unpackhi_epi8(b2, b3);
    // Columns 0-3, 4-7, 8-11, 12-15 of the first block, beside the second's.
    const __m256i c0 = _mm256_unpacklo_epi16(lo01, lo23);
    const __m256i c1 = _mm256_unpackhi_epi16(lo01, lo23);
    const __m256i c2 = _mm256_unpacklo_epi16(hi01, hi23);
    const __m256i c3 = _mm256_unpackhi_epi16(hi01, hi23);
    auto* o = reinterpret_cast<__m256i*>(out + b * 16);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(c0, c1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(c2, c3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(c0, c1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(c2, c3, 0x31));
  }
  for (; b < whole; ++b) {
    WidenBlockSsse3(source_row, blocks[b], planes, out + b * 16);
  }
  WidenLastBlock(source_row, planes, blocks, width, out);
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
    if (avx2_) {
      WidenBlocksAvx2(source_row, rgb, blocks_, rect_.w, out);
    } else {
      WidenBlocksSsse3(source_row, rgb, blocks_, rect_.w, out);
    }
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

namespace {

// Bit c set where the two source rows differ in their c-th sixteen pixels.
constexpr int kChunk = 16;
static_assert(Display::kWidth % kChunk == 0 && Display::kWidth / kChunk <= 64);
std::uint64_t DifferingChunks(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t bits = 0;
  for (int c = 0; c < Display::kWidth / kChunk; ++c) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(c) * kChunk;
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    const bool differ = _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF;
#else
    const bool differ = std::memcmp(a + at, b + at, kChunk) != 0;
#endif
    bits |= static_cast<std::uint64_t>(differ) << c;
  }
  return bits;
}

}  // namespace

void Scaler::MixWideRows(const Display& display, const Tap& row,
                         const std::uint32_t* upper, const std::uint32_t* lower,
                         std::uint32_t* out) const {
  if (owned_.empty()) {
    MixRows(upper, lower, row.weight, out, rect_.w, true);
    return;
  }
  // Where the two source rows agree, sixteen pixels at a time, their
  // widened rows agree too (a column mixed with the next pixel included):
  // copied. Only the rest is mixed.
  const std::uint8_t* a = display.pixels().data() +
                          static_cast<std::ptrdiff_t>(row.a) * Display::kWidth;
  const std::uint8_t* b = display.pixels().data() +
                          static_cast<std::ptrdiff_t>(row.b) * Display::kWidth;
  auto copy = [&](int from, int to) {
    std::memcpy(out + from, upper + from,
                static_cast<std::size_t>(to - from) * sizeof *out);
  };
  int done = 0;  // output columns before this are written
  for (std::uint64_t bits = DifferingChunks(a, b); bits != 0;) {
    const int first = std::countr_zero(bits);
    const int count = std::countr_one(bits >> first);
    bits =
        count + first >= 64 ? 0 : bits & (~std::uint64_t{0} << (first + count));
    // Source pixels [x, end) differ: their columns, and the columns the
    // pixel before them mixes with them.
    const auto x = static_cast<std::size_t>(first) * kChunk;
    const auto end = static_cast<std::size_t>(first + count) * kChunk;
    const int from = x == 0 ? 0 : mixed_[x - 1];
    const int to = owned_[end];
    copy(done, from);
#if CHIROVISTA_SCALER_SSSE3
    if (avx2_) {
      MixRowsAvx2(upper + from, lower + from, row.weight, out + from,
                  to - from);
      done = to;
      continue;
    }
#endif
    MixRows(upper + from, lower + from, row.weight, out + from, to - from,
            false);
    done = to;
  }
  copy(done, rect_.w);
}

void Scaler::EmitRows(const Display& display,
                      const std::array<std::uint32_t, 16>& rgb,
                      std::uint32_t border, std::uint32_t* pixels, int pitch,
                      RowSpan span) const {
  const auto width = static_cast<std::size_t>(rect_.w);
  auto line = [&](int y) {
    return pixels + static_cast<std::ptrdiff_t>(y) * pitch + rect_.x;
  };
  // The output rows take source rows in order, one or two at a time: two
  // widened rows are kept, each widened once, the one used longer ago
  // replaced. A row equal to one kept is not widened at all. A source row
  // that an output row of this span shows alone is widened straight into
  // that row, which then need not be copied; only rows that are mixed and
  // never shown alone use the scaler's own rows.
  struct Kept {
    int y = -1;
    std::uint32_t* row = nullptr;
  };
  std::array<Kept, 2> kept{};
  std::size_t newer = 0;
  auto widened = [&](int y, int at) -> const std::uint32_t* {
    const std::uint8_t* source =
        display.pixels().data() +
        static_cast<std::ptrdiff_t>(y) * Display::kWidth;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].y == y) {
        newer = i;
        return kept[i].row;
      }
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].y >= 0 &&
          std::memcmp(
              source,
              display.pixels().data() +
                  static_cast<std::ptrdiff_t>(kept[i].y) * Display::kWidth,
              Display::kWidth) == 0) {
        newer = i;
        return kept[i].row;
      }
    }
    newer = 1 - newer;
    // Where this span shows row y alone first, if not yet written.
    int alone = first_alone_[static_cast<std::size_t>(y)];
    if (alone >= 0) alone += rect_.y;
    kept[newer] = {y, alone >= at && alone <= span.last
                          ? line(alone)
                          : wide_.data() + newer * wide_stride_};
    WidenRow(source, rgb, kept[newer].row);
    return kept[newer].row;
  };
  // Each output row a copy of one widened row, or two mixed.
  for (int y = span.first; y <= span.last; ++y) {
    std::uint32_t* row_start = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < rect_.y || y >= rect_.y + rect_.h) {
      FillBorder(row_start, target_w_, border);
      continue;
    }
    FillBorder(row_start, rect_.x, border);
    FillBorder(row_start + rect_.x + rect_.w, target_w_ - rect_.x - rect_.w,
               border);
    const Tap& row = rows_[static_cast<std::size_t>(y - rect_.y)];
    std::uint32_t* out = line(y);
    const std::uint32_t* upper = widened(row.a, y);
    if (row.weight == 0) {
      if (upper != out) std::memcpy(out, upper, width * sizeof *out);
      continue;
    }
    // Not this row: it mixes.
    const std::uint32_t* lower = widened(row.b, y + 1);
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
