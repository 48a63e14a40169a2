// The session bus, for the libraries the window loads (SDL asks it for the
// screen saver and input methods).
#pragma once

namespace chirovista {

// Where there is no session bus, says so to those libraries, so that none
// starts one of its own (dbus-launch and a dbus-daemon) that would outlive
// the program. Call before SDL starts.
void NoSessionBusOfOurOwn();

}  // namespace chirovista
