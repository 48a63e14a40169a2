#include "platform/sdl/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace chirovista {

void NoSessionBusOfOurOwn() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  // The user's bus where the desktop keeps it is found without help.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/') {
    struct stat bus {};
    if (::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode)) {
      return;
    }
  }
  // No bus: an address that names none, instead of none at all, which
  // would have the bus library start one for this display.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace chirovista
