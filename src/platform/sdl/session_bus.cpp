#include "platform/sdl/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace chirovista {

bool SessionBusNamed() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return false;
  struct stat bus {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
         S_ISSOCK(bus.st_mode);
}

void NoSessionBusOfOurOwn() {
  if (SessionBusNamed()) return;
  // An address that names no bus, instead of none at all, which would have
  // the bus library start one for this display.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace chirovista
