// The window module's entry points (chirovista-window.so): the backend
// that needs SDL. The program's own code it calls is the program's,
// exported by it; the scaler, which the program does not use itself, is
// the module's own.
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/session_bus.h"
#include "platform/sdl/window_module.h"

namespace {

chirovista::Backend* MakeWindow(const chirovista::WindowSettings& settings) {
  chirovista::NoSessionBusOfOurOwn();
  return new chirovista::SdlBackend(settings);
}

chirovista::Listener* ListenerOf(chirovista::Backend* window) {
  return static_cast<chirovista::SdlBackend*>(window);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const chirovista::WindowModuleEntries chirovista_window_entries{
    &MakeWindow, &chirovista::SdlBackend::Wake, &ListenerOf};
