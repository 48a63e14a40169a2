// The ways out of a run, for every screen that offers one.
#pragma once

#include "platform/devices/platform.h"

namespace chirovista {

// Ends the program at once; main's clean-up closes the devices and
// restores the display.
[[noreturn]] void EndProgram();
// White, a cleared screen, the cursor home, then EndProgram.
[[noreturn]] void QuitProgram(Platform& platform);
// Starts the whole program again with nothing of this run kept.
[[noreturn]] void RunAgain();

}  // namespace chirovista
