// The palm line figures: highlighted while a line's menu is open, restored
// after it. Both expect the panel's viewport to be set and leave it set.
#pragma once

#include "platform/devices/platform.h"
#include "reading/palm_reading.h"

namespace chirovista {

void HighlightLine(Platform& platform, PalmLine line);
void RestoreLine(Platform& platform, PalmLine line);

}  // namespace chirovista
