// Fitting the picture into a window.
#include "platform/ega/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace chirovista {
namespace {

TEST(Scaler, FitsLetterboxedAtEitherAspect) {
  struct Case {
    int w, h;
    PixelAspect aspect;
    PictureRect expected;
  };
  const std::vector<Case> cases = {
      {640, 480, PixelAspect::k4By3, {0, 0, 640, 480}},
      {1280, 960, PixelAspect::k4By3, {0, 0, 1280, 960}},
      {1920, 1080, PixelAspect::k4By3, {240, 0, 1440, 1080}},
      {1000, 1000, PixelAspect::k4By3, {0, 125, 1000, 750}},
      {640, 350, PixelAspect::kSquare, {0, 0, 640, 350}},
      {1920, 1080, PixelAspect::kSquare, {0, 15, 1920, 1050}},
      {1300, 800, PixelAspect::kSquare, {10, 50, 1280, 700}},
      {320, 350, PixelAspect::kSquare, {0, 87, 320, 175}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.w, c.h, c.aspect), c.expected) << c.w << "x" << c.h;
  }
}

TEST(Scaler, EveryPixelCentreKeepsItsExactColour) {
  Display display;
  display.EnterGraphicsMode();
  // A checkerboard of all sixteen colours: the hardest case for a filter.
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      display.DrawLine(x, y, x, y, (x + 3 * y) % 16);
    }
  }
  std::array<std::uint32_t, 16> rgb{};
  for (int c = 0; c < 16; ++c)
    rgb[c] = 0x100000u * static_cast<unsigned>(c + 1);
  for (const auto& [w, h, aspect] :
       std::vector<std::tuple<int, int, PixelAspect>>{
           {1280, 960, PixelAspect::k4By3},
           {1920, 1440, PixelAspect::k4By3},
           {1280, 700, PixelAspect::kSquare}}) {
    Scaler scaler;
    scaler.Configure(w, h, aspect);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    scaler.Render(display, rgb, 7, out.data(), w);
    const PictureRect& r = scaler.rect();
    int wrong = 0;
    for (int y = 0; y < Display::kHeight; ++y) {
      for (int x = 0; x < Display::kWidth; ++x) {
        const int ox =
            r.x + static_cast<int>((x + 0.5) * r.w / Display::kWidth);
        const int oy =
            r.y + static_cast<int>((y + 0.5) * r.h / Display::kHeight);
        wrong += out[static_cast<std::size_t>(oy) * w + ox] !=
                 rgb[display.Pixel(x, y)];
      }
    }
    EXPECT_EQ(wrong, 0) << w << "x" << h;
  }
  // The letterbox has the border colour.
  Scaler wide;
  wide.Configure(1920, 1080, PixelAspect::k4By3);
  std::vector<std::uint32_t> out(1920 * 1080);
  wide.Render(display, rgb, 7, out.data(), 1920);
  EXPECT_EQ(out[0], 7u);
  EXPECT_EQ(out[1919], 7u);
  EXPECT_NE(out[240 + 5 * 1920], 7u);
}

}  // namespace
}  // namespace chirovista

namespace chirovista {
namespace {

// The straightforward sampling the scaler must give, pixel for pixel: the
// picture enlarged by whole factors, then each output pixel mixed from the
// two nearest of that image across and down, with weights in 256ths.
struct Sample {
  int a, b, weight;
};
Sample Along(int u, int out, int source, int factor) {
  const int sharp = source * factor;
  const double s = (u + 0.5) * sharp / out - 0.5;
  int i0 = static_cast<int>(std::floor(s));
  double f = s - i0;
  if (i0 < 0) {
    i0 = 0;
    f = 0;
  }
  const int i1 = std::min(i0 + 1, sharp - 1);
  i0 = std::min(i0, sharp - 1);
  int weight = static_cast<int>(std::lround(f * 256));
  if (i0 / factor == i1 / factor) weight = 0;
  if (weight >= 256) return {i1 / factor, i1 / factor, 0};
  return {i0 / factor, i1 / factor, weight};
}
std::uint32_t MixBytes(std::uint32_t p, std::uint32_t q, int w) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto a = (p >> shift) & 0xFF, b = (q >> shift) & 0xFF;
    out |= ((a * static_cast<std::uint32_t>(256 - w) +
             b * static_cast<std::uint32_t>(w)) >>
            8)
           << shift;
  }
  return out;
}

TEST(Scaler, EveryOutputPixelIsTheStraightforwardSample) {
  // Text, lines and fills, with rows equal to the row above and rows not.
  Display display;
  display.EnterGraphicsMode();
  for (int i = 0; i < 60; ++i) {
    display.DrawLine((i * 97) % 640, (i * 31) % 350, (i * 53) % 640,
                     (i * 71) % 350, i % 16);
  }
  // The first and last columns, where the widening's edges are.
  display.DrawLine(639, 10, 639, 200, 9);
  display.DrawLine(0, 100, 0, 300, 12);
  display.SetColors(14);
  display.MoveCursor(5, 10);
  display.PutText("CHOOSE OPTION(S) \xDB\xB1 THEN EXIT!");
  std::array<std::uint32_t, 16> rgb{};
  for (std::size_t c = 0; c < rgb.size(); ++c) {
    rgb[c] = 0x01020304U * static_cast<std::uint32_t>(c * 13 + 1);
  }
  for (const auto& [w, h, aspect] :
       std::vector<std::tuple<int, int, PixelAspect>>{
           {1280, 960, PixelAspect::k4By3},
           {2880, 2160, PixelAspect::k4By3},
           {1920, 1080, PixelAspect::k4By3},
           {3840, 2160, PixelAspect::k4By3},
           {1000, 700, PixelAspect::k4By3},
           {700, 900, PixelAspect::k4By3},
           {640, 480, PixelAspect::k4By3},
           {600, 450, PixelAspect::k4By3},
           {1366, 768, PixelAspect::kSquare},
           {500, 300, PixelAspect::kSquare}}) {
    // A border of four bytes alike is laid by memset, others word by word;
    // rows widened each way the scaler has.
    for (const auto& [border, widening] :
         {std::pair{0xDEADBEEFu, Widening::kFastest},
          std::pair{0xFF000000u, Widening::kSixteen},
          std::pair{0u, Widening::kPortable}}) {
      Scaler scaler;
      scaler.Configure(w, h, aspect, widening);
      std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h,
                                     0x5A5A5A5Au);
      scaler.Render(display, rgb, border, out.data(), w);
      const PictureRect r = scaler.rect();
      const int kx = std::max(1, r.w / 640), ky = std::max(1, r.h / 350);
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          std::uint32_t expected = border;
          if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            const Sample col = Along(x - r.x, r.w, 640, kx);
            const Sample row = Along(y - r.y, r.h, 350, ky);
            auto across = [&](int sy) {
              return MixBytes(rgb[display.Pixel(col.a, sy)],
                              rgb[display.Pixel(col.b, sy)], col.weight);
            };
            expected = MixBytes(across(row.a), across(row.b), row.weight);
          }
          wrong += out[static_cast<std::size_t>(y) * w + x] != expected;
        }
      }
      EXPECT_EQ(wrong, 0) << w << "x" << h << " border " << border;
    }
  }
}

// After each change, rendering only the rows it changed leaves the same
// picture as rendering the whole frame again, at whole and fractional
// sizes, and renders fewer rows than the whole.
TEST(Scaler, RenderingTheChangedRowsGivesTheWholeRendersPicture) {
  std::array<std::uint32_t, 16> rgb{};
  for (std::size_t c = 0; c < rgb.size(); ++c) {
    rgb[c] = 0xFF000000u | (0x0F0703u * static_cast<std::uint32_t>(c + 1));
  }
  const std::vector<std::function<void(Display&)>> changes = {
      [](Display& d) { d.DrawLine(10, 100, 600, 100, 15); },  // one row
      // The top row, whose picture the black rows below it shared.
      [](Display& d) { d.DrawLine(0, 0, 200, 0, 3); },
      [](Display& d) { d.DrawLine(320, 20, 330, 300, 14); },
      // Rows 150..170 all alike, then the first of them alone changed.
      [](Display& d) {
        d.SetViewport(0, 150, 639, 170, 2);
        d.ResetViewport();
      },
      [](Display& d) { d.DrawLine(0, 150, 639, 150, 4); },
      [](Display& d) {
        d.SetViewport(0, 0, 355, 349, 9, 1);
        d.ResetViewport();
      },
      [](Display& d) {
        d.SetViewport(20, 40, 300, 300);
        d.FloodFill(1, 1, 12, 1);
        d.ResetViewport();
      },
      [](Display& d) {
        d.MoveCursor(12, 50);
        d.PutText("6) A BREAK IN LIFE LINE");
      },
      [](Display& d) {
        d.MoveCursor(25, 1);
        d.PutLine("the last row");
      },                                       // scrolls
      [](Display& d) { d.SetColors(7, 1); },   // the background: every row
      [](Display& d) { d.MoveCursor(3, 1); },  // nothing drawn
  };
  const std::vector<std::tuple<int, int, PixelAspect>> sizes = {
      {1280, 960, PixelAspect::k4By3},  {1920, 1080, PixelAspect::k4By3},
      {1000, 700, PixelAspect::k4By3},  {700, 500, PixelAspect::k4By3},
      {640, 350, PixelAspect::kSquare}, {1300, 800, PixelAspect::kSquare}};
  for (const auto& [w, h, aspect] : sizes) {
    Display display;
    display.EnterGraphicsMode();
    Scaler partial_scaler;
    Scaler whole_scaler;
    // The whole frame widened the portable way: the two ways agree too.
    partial_scaler.Configure(w, h, aspect);
    whole_scaler.Configure(w, h, aspect, Widening::kPortable);
    const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint32_t> partial(size);
    std::vector<std::uint32_t> whole(size);
    partial_scaler.Render(display, rgb, 0xFF000000u, partial.data(), w);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const std::uint64_t before = display.generation();
      changes[i](display);
      const RowSpan rows =
          partial_scaler.RenderRows(display, rgb, 0xFF000000u, partial.data(),
                                    w, display.ChangedRows(before));
      whole_scaler.Render(display, rgb, 0xFF000000u, whole.data(), w);
      ASSERT_EQ(partial, whole) << w << "x" << h << " after change " << i;
      if (i == 0) {
        EXPECT_LT(rows.last - rows.first + 1, h / 50) << w << "x" << h;
      }
      if (i + 1 == changes.size()) {
        EXPECT_TRUE(rows.empty());
      }
    }
  }
}

}  // namespace
}  // namespace chirovista
