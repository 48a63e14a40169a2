// The window backend lives in a module of its own, chirovista-window.so,
// loaded when a run opens a window: a headless or terminal run never loads
// SDL, the sound server's client or the display's libraries.
#pragma once

#include <memory>
#include <string>

#include "platform/core/teller.h"
#include "platform/devices/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace chirovista {

// What the module gives: its entry points, by these names.
struct WindowModuleEntries {
  Backend* (*make)(const WindowSettings& settings);
  void (*wake)();
  // The listener the teller tells, of a backend `make` made.
  Listener* (*listener)(Backend* window);
};
inline constexpr const char* kWindowModuleEntries = "chirovista_window_entries";
inline constexpr const char* kWindowModuleName = "chirovista-window.so";

// The window, the module loaded for it; no backend when the module cannot
// be loaded, with the reason in `problem`.
EditionBackend MakeWindowBackend(const WindowSettings& settings,
                                 std::string& problem);
// Wakes the window's blocked wait from another thread (a signal's
// watcher); nothing before the window backend is made.
void WakeWindow();

}  // namespace chirovista
