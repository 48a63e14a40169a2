#include "platform/sdl/window_title.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace chirovista {
namespace {

// The title as X11 names it: the window managers' UTF-8 property, and the
// old Latin-1 one in plain ASCII (an em dash as a hyphen) for the rest.
// Xlib is looked up, not linked, as where its error handler is set.
void SetX11Title(Display* display, Window window, const std::string& title) {
  // SDL has loaded it already: this only finds it, once.
  static void* const xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  if (xlib == nullptr) return;
  auto* intern =
      reinterpret_cast<decltype(&XInternAtom)>(dlsym(xlib, "XInternAtom"));
  auto* change = reinterpret_cast<decltype(&XChangeProperty)>(
      dlsym(xlib, "XChangeProperty"));
  auto* flush = reinterpret_cast<decltype(&XFlush)>(dlsym(xlib, "XFlush"));
  if (intern == nullptr || change == nullptr || flush == nullptr) return;
  const auto put = [&](const char* property, Atom type,
                       const std::string& text) {
    change(display, window, intern(display, property, False), type, 8,
           PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
           static_cast<int>(text.size()));
  };
  put("_NET_WM_NAME", intern(display, "UTF8_STRING", False), title);
  std::string ascii;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const auto byte = static_cast<unsigned char>(title[i]);
    if (byte < 0x80) {
      ascii += title[i];
    } else if (title.compare(i, 3, "\u2014") == 0) {
      ascii += '-';
      i += 2;
    } else if ((byte & 0xC0) != 0x80) {
      ascii += '?';
    }
  }
  put("WM_NAME", XA_STRING, ascii);
  flush(display);
}

}  // namespace

void SetWindowTitle(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, title.c_str());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    SetX11Title(info.info.x11.display, info.info.x11.window, title);
  }
}

}  // namespace chirovista
