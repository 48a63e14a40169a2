// The analysis on paper.
#pragma once

#include "flow/palm_reading.h"
#include "platform/platform.h"

namespace chirovista {

void PrintReport(Platform& platform, const PalmReading& reading);

}  // namespace chirovista
