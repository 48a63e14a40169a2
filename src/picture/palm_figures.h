// The palm line figures drawn around each line's menu.
#pragma once

#include "flow/palm_reading.h"
#include "platform/platform.h"

namespace chirovista {

void HighlightLine(Platform& platform, PalmLine line);
void RestoreLine(Platform& platform, PalmLine line);

}  // namespace chirovista
