// The five help pages shown from the info prompt.
#pragma once

#include "platform/devices/platform.h"

namespace chirovista {

// Shows pages 1 to 5, each until Enter; Esc on any page ends the program.
void ShowHelpPages(Platform& platform);

}  // namespace chirovista
