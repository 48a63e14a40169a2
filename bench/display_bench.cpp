// How long the screen model takes for the work a screen of the program does.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "picture/hand_outline.h"
#include "platform/ega/display.h"
#include "platform/ega/scaler.h"

namespace chirovista {
namespace {

void DrawFrame(Display& display, int x1, int y1, int x2, int y2) {
  display.DrawLine(x1, y1, x2, y1, 2);
  display.DrawLine(x1, y2, x2, y2, 2);
  display.DrawLine(x1, y1, x1, y2, 2);
  display.DrawLine(x2, y1, x2, y2, 2);
}

void BM_FloodFillAroundTwoFramedBoxes(benchmark::State& state) {
  Display display;
  display.EnterGraphicsMode();
  for (auto _ : state) {
    display.ClearScreen();
    DrawFrame(display, 152, 70, 495, 265);
    DrawFrame(display, 64, 280, 575, 321);
    display.FloodFill(20, 20, 9, 2);
    benchmark::DoNotOptimize(display.pixels().data());
  }
}
BENCHMARK(BM_FloodFillAroundTwoFramedBoxes);

void BM_HandOutlineNinetyEightSegments(benchmark::State& state) {
  Display display;
  display.EnterGraphicsMode();
  display.SetViewport(0, 0, 355, 349);
  for (auto _ : state) {
    for (const Segment& s : kHandOutline) {
      display.DrawLine(s.x1, s.y1, s.x2, s.y2, 15);
    }
    benchmark::DoNotOptimize(display.pixels().data());
  }
}
BENCHMARK(BM_HandOutlineNinetyEightSegments);

void BM_FullPageOfText(benchmark::State& state) {
  Display display;
  display.EnterGraphicsMode();
  const std::string line(80, 'W');
  for (auto _ : state) {
    display.MoveCursor(1, 1);
    for (int row = 1; row <= 24; ++row) {
      display.MoveCursor(row, 1);
      display.PutText(line);
    }
    benchmark::DoNotOptimize(display.pixels().data());
  }
}
BENCHMARK(BM_FullPageOfText);

void BM_TwentyFourScrolls(benchmark::State& state) {
  Display display;
  display.EnterGraphicsMode();
  for (auto _ : state) {
    display.MoveCursor(24, 1);
    for (int i = 0; i < 24; ++i) display.PutLine("scroll");
    benchmark::DoNotOptimize(display.pixels().data());
  }
}
BENCHMARK(BM_TwentyFourScrolls);

// The window sizes the scaler and its floors are measured at.
void AtWindowSizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 480})
      ->Args({1280, 960})
      ->Args({1400, 1050})
      ->Args({1920, 1080})
      ->Args({2560, 1920})
      ->Args({2880, 2160});
}

// Presenting a frame: the sharp 4:3 scaling of a whole frame (the hand on
// its panel, a menu's text) into a window of the given size...
void BM_SharpScale(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  Display display;
  display.EnterGraphicsMode();
  display.SetViewport(0, 0, 355, 349, 9, 1);
  for (const Segment& s : kHandOutline)
    display.DrawLine(s.x1, s.y1, s.x2, s.y2, 15);
  display.ResetViewport();
  display.SetColors(14);
  for (int row = 3; row <= 22; ++row) {
    display.MoveCursor(row, 48);
    display.PutText("|| 7) A CROSS ON THE LIFE LINE ||");
  }
  Scaler scaler;
  scaler.Configure(w, h, PixelAspect::k4By3);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) *
                                    static_cast<std::size_t>(h));
  std::array<std::uint32_t, 16> rgb{};
  for (std::size_t c = 0; c < rgb.size(); ++c) {
    rgb[c] = 0x010101u * static_cast<unsigned>(c * 16);
  }
  for (auto _ : state) {
    scaler.Render(display, rgb, 0, window.data(), w);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SharpScale)->Apply(AtWindowSizes);

// ...against its floors at the same sizes: a finished frame copied into the
// output, as a window that kept its last picture would present it, and the
// output cleared with memset, the least any writer of every pixel can do.
void BM_CopyFinishedFrame(benchmark::State& state) {
  const std::size_t pixels = static_cast<std::size_t>(state.range(0)) *
                             static_cast<std::size_t>(state.range(1));
  std::vector<std::uint32_t> frame(pixels, 0x00A8A8A8u);
  std::vector<std::uint32_t> window(pixels);
  for (auto _ : state) {
    std::memcpy(window.data(), frame.data(), pixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyFinishedFrame)->Apply(AtWindowSizes);

void BM_MemsetOutput(benchmark::State& state) {
  const std::size_t pixels = static_cast<std::size_t>(state.range(0)) *
                             static_cast<std::size_t>(state.range(1));
  std::vector<std::uint32_t> window(pixels);
  int value = 0;
  for (auto _ : state) {
    std::memset(window.data(), ++value & 0xFF, pixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetOutput)->Apply(AtWindowSizes);

}  // namespace
}  // namespace chirovista

BENCHMARK_MAIN();
