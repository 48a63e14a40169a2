#include "reading/endings.h"

#include "platform/devices/run_control.h"

namespace chirovista {

void EndProgram() { throw ProgramEnd{kExitNormal, {}}; }

void QuitProgram(Platform& platform) {
  platform.SetColors(15);
  platform.ClearScreen();
  platform.MoveCursor(1, 1);
  EndProgram();
}

void RunAgain() { throw RunRestart{}; }

}  // namespace chirovista
