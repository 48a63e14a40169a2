// The session bus, for the window and the libraries it loads (SDL asks it
// for the screen saver and input methods).
#pragma once

namespace chirovista {

// Whether a session bus is named (DBUS_SESSION_BUS_ADDRESS) or stands at
// its usual place (a socket at $XDG_RUNTIME_DIR/bus).
bool SessionBusNamed();

// Where there is no session bus, says so to those libraries, so that none
// starts one of its own (dbus-launch and a dbus-daemon) that would outlive
// the program. Call before SDL starts.
void NoSessionBusOfOurOwn();

}  // namespace chirovista
