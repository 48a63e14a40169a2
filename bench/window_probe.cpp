// Measures the window backend from outside, as an X client:
//   window_probe first-frame          ms from the probe's start until the
//                                     CHIROVISTA window shows a picture
//   window_probe latency N            N key presses ("x"), each timed from
//                                     the event to the frame that shows it;
//                                     prints the median and 95th percentile
//   window_probe latency N each       the same, each press's time a line
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../tests/platform/sdl/x11_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A checksum of a band of the window given as fractions of its size;
// small bands keep the probe's own time per look well under a millisecond.
std::uint64_t Sample(Display* x, Window w, double left, double top,
                     double right, double bottom) {
  XWindowAttributes a;
  if (XGetWindowAttributes(x, w, &a) == 0 || a.map_state != IsViewable)
    return 0;
  const int x0 = static_cast<int>(a.width * left);
  const int y0 = static_cast<int>(a.height * top);
  const int width = static_cast<int>(a.width * right) - x0;
  const int height = static_cast<int>(a.height * bottom) - y0;
  XImage* image = XGetImage(x, w, x0, y0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  std::uint64_t sum = 0;
  const std::size_t bytes =
      static_cast<std::size_t>(image->bytes_per_line) * image->height;
  for (std::size_t i = 0; i < bytes; ++i) {
    sum = sum * 31 + static_cast<unsigned char>(image->data[i]);
  }
  XDestroyImage(image);
  return sum;
}

void Press(Display* x, Window w, KeySym symbol) {
  XKeyEvent key{};
  key.display = x;
  key.window = w;
  key.root = DefaultRootWindow(x);
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(x, symbol);
  key.time = CurrentTime;
  key.type = KeyPress;
  XSendEvent(x, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
  key.type = KeyRelease;
  XSendEvent(x, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
  XFlush(x);
}

}  // namespace

// Everything after the display is open; main closes it again.
int Command(Display* x, int argc, char** argv, Clock::time_point start) {
  const std::string command = argv[1];
  Window w = 0;
  while ((w = FindNamedWindow(x, DefaultRootWindow(x), "CHIROVISTA")) == 0) {
    if (MsSince(start) > 10'000) return 1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (command == "first-frame") {
    // The banner in the middle of the title box: black until drawn.
    while (Sample(x, w, 0.40, 0.30, 0.60, 0.42) == 0) {
      if (MsSince(start) > 10'000) return 1;
    }
    std::printf("%.1f\n", MsSince(start));
    return 0;
  }
  if (command == "latency" && (argc == 3 || argc == 4)) {
    const int n = std::atoi(argv[2]);
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
      // The menu's message box, rows 20 and 21 on the right.
      const std::uint64_t before = Sample(x, w, 0.62, 0.77, 0.98, 0.83);
      const auto t = Clock::now();
      Press(x, w, XK_x);
      while (Sample(x, w, 0.62, 0.77, 0.98, 0.83) == before) {
        if (MsSince(t) > 2'000) return 1;
      }
      ms.push_back(MsSince(t));
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    if (argc == 4 && std::string(argv[3]) == "each") {
      for (const double m : ms) std::printf("%.2f\n", m);
      return 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.2f %.2f\n", ms[ms.size() / 2], ms[(ms.size() * 95) / 100]);
    return 0;
  }
  return 2;
}

int main(int argc, char** argv) {
  const auto start = Clock::now();
  if (argc < 2) return 2;
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return 2;
  const int status = Command(x, argc, argv, start);
  XCloseDisplay(x);
  return status;
}
