// Fitting the picture into a window.
#include "platform/scaler.h"

#include <gtest/gtest.h>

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
