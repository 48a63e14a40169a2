// Test tool: reads the picture of the CHIROVISTA window from an X server and
// compares it, scaled back to 640 x 350 by sampling each source pixel's
// centre, with a trace PNG.
//   x11_grab compare TRACE.png      exit 0 when identical
//   x11_grab save OUT.png           the window as it is
//   x11_grab wait-change SECONDS    until the picture changes (prints ms)
//   x11_grab close -                asks the window to close, as a desktop does
//   x11_grab wm-ready SECONDS       until a window manager takes a window
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "x11_window.h"

namespace {

// An X error (a window replaced or resized between two requests: BadMatch,
// BadWindow) fails the request at hand, not the whole tool.
int IgnoreError(Display* /*x*/, XErrorEvent* /*error*/) { return 0; }

bool Grab(Display* x, Window w, Image& image) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, w, &attributes) == 0) return false;
  XImage* xi = XGetImage(x, w, 0, 0, attributes.width, attributes.height,
                         AllPlanes, ZPixmap);
  if (xi == nullptr) return false;
  image.w = attributes.width;
  image.h = attributes.height;
  image.rgb.resize(static_cast<std::size_t>(image.w) * image.h * 3);
  for (int y = 0; y < image.h; ++y) {
    for (int xx = 0; xx < image.w; ++xx) {
      const unsigned long p = XGetPixel(xi, xx, y);
      unsigned char* out =
          &image.rgb[(static_cast<std::size_t>(y) * image.w + xx) * 3];
      out[0] = static_cast<unsigned char>((p & xi->red_mask) >> 16);
      out[1] = static_cast<unsigned char>((p & xi->green_mask) >> 8);
      out[2] = static_cast<unsigned char>(p & xi->blue_mask);
    }
  }
  XDestroyImage(xi);
  return true;
}

// Whether a window manager takes a window of ours within `seconds`: puts it
// in a frame of its own. A window mapped while it starts up (after it marks
// the root as managed, before it reads its events) is never taken, so each
// try is a fresh window.
bool WindowManagerTakes(Display* x, double seconds) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const Window probe =
        XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 8, 8, 0, 0, 0);
    XSelectInput(x, probe, StructureNotifyMask);
    XMapWindow(x, probe);
    XFlush(x);
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    bool taken = false;
    while (!taken && std::chrono::steady_clock::now() < give_up) {
      XEvent event;
      if (XCheckTypedWindowEvent(x, probe, ReparentNotify, &event)) {
        taken = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    XDestroyWindow(x, probe);
    XSync(x, False);
    if (taken) return true;
  }
  return false;
}

}  // namespace

// Everything after the display is open; main closes it again.
int Command(Display* x, char** argv) {
  if (std::strcmp(argv[1], "wm-ready") == 0) {
    return WindowManagerTakes(x, std::atof(argv[2])) ? 0 : 1;
  }
  // The window the caller found (WINDOW_ID), or the first of that name.
  const char* id = std::getenv("WINDOW_ID");
  const Window w = id != nullptr
                       ? static_cast<Window>(std::strtoul(id, nullptr, 0))
                       : FindNamedWindow(x, DefaultRootWindow(x), "CHIROVISTA");
  if (w == 0) {
    std::fprintf(stderr, "x11_grab: no CHIROVISTA window\n");
    return 2;
  }
  Image window;
  const std::string command = argv[1];
  if (command == "close") {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, w, False, NoEventMask, &event);
    XFlush(x);
    return 0;
  }
  if (command == "wait-change") {
    const auto start = std::chrono::steady_clock::now();
    Image first;
    if (!Grab(x, w, first)) return 2;
    const double limit = std::atof(argv[2]);
    for (;;) {
      if (!Grab(x, w, window)) return 2;
      const double ms = std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - start)
                            .count();
      if (window.rgb != first.rgb) {
        std::printf("%.2f\n", ms);
        return 0;
      }
      if (ms > limit * 1000) return 1;
    }
  }
  if (!Grab(x, w, window)) return 2;
  const Image picture = Picture(window);
  if (command == "save") return WritePng(argv[2], picture) ? 0 : 2;
  Image trace;
  if (!ReadPng(argv[2], trace)) {
    std::fprintf(stderr, "x11_grab: cannot read %s\n", argv[2]);
    return 2;
  }
  if (trace.w != 640 || trace.h != 350) return 2;
  const int differing = CountDiffering(trace, picture);
  if (differing != 0) {
    std::fprintf(stderr, "x11_grab: %d of 224000 pixels differ\n", differing);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(
        stderr,
        "usage: x11_grab compare|save|wait-change|close|wm-ready ARG\n");
    return 2;
  }
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) {
    std::fprintf(stderr, "x11_grab: no X display\n");
    return 2;
  }
  XSetErrorHandler(&IgnoreError);
  const int status = Command(x, argv);
  XCloseDisplay(x);
  return status;
}
