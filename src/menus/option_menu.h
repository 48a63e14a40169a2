// The numbered menu of one palm line.
#pragma once

#include "flow/palm_reading.h"
#include "platform/platform.h"

namespace chirovista {

// Returns when the user leaves the menu with 0; marks are written in place.
void RunOptionMenu(Platform& platform, PalmLine line, LineMarks& marks);

}  // namespace chirovista
