// The analysis on the screen, page by page.
#pragma once

#include "flow/palm_reading.h"
#include "platform/platform.h"

namespace chirovista {

void ShowScreenReport(Platform& platform, const PalmReading& reading);

}  // namespace chirovista
