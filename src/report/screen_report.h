// The analysis on the screen, page by page, yellow on blue.
#pragma once

#include "platform/devices/platform.h"
#include "reading/palm_reading.h"

namespace chirovista {

// Returns on Enter at the closing line; Esc at any wait ends the program.
// Expects the whole-screen viewport to be set.
void ShowScreenReport(Platform& platform, const PalmReading& reading);

}  // namespace chirovista
