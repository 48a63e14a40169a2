// Test tool: compares a screenshot of the CHIROVISTA window (a PNG of the
// window's rectangle, in the output's own pixels) with a trace PNG.
//   png_compare WINDOW.png TRACE.png   exit 0 when the picture is the trace's
#include <cstdio>

#include "picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_compare WINDOW.png TRACE.png\n");
    return 2;
  }
  Image window;
  Image trace;
  if (!ReadPng(argv[1], window) || window.w < 640 || window.h < 350) {
    std::fprintf(stderr, "png_compare: cannot read a window in %s\n", argv[1]);
    return 2;
  }
  if (!ReadPng(argv[2], trace) || trace.w != 640 || trace.h != 350) {
    std::fprintf(stderr, "png_compare: cannot read a screen in %s\n", argv[2]);
    return 2;
  }
  const int differing = CountDiffering(trace, Picture(window));
  if (differing != 0) {
    std::fprintf(stderr, "png_compare: %d of 224000 pixels differ\n",
                 differing);
    return 1;
  }
  return 0;
}
