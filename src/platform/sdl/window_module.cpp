#include "platform/sdl/window_module.h"

#include <atomic>

#include "platform/devices/message.h"
#include "platform/host/module_loader.h"

namespace chirovista {
namespace {

// Set once the module is loaded; read by the signal watcher's thread.
std::atomic<void (*)()> wake_entry{nullptr};

}  // namespace

EditionBackend MakeWindowBackend(const WindowSettings& settings,
                                 std::string& problem) {
  std::string why;
  const auto* entries = static_cast<const WindowModuleEntries*>(
      LoadModuleEntries(kWindowModuleName, kWindowModuleEntries, why));
  if (entries == nullptr) {
    problem = Concat("cannot open a window: ", kWindowModuleName,
                     " is not to be had (", why, ")");
    return {};
  }
  EditionBackend window;
  window.backend.reset(entries->make(settings));
  window.listener = entries->listener(window.backend.get());
  wake_entry.store(entries->wake);
  return window;
}

void WakeWindow() {
  if (auto* wake = wake_entry.load()) wake();
}

}  // namespace chirovista
