// The title screen: the framed banner, the version box and the flooded
// background. Only draws; the prompt under it is the main sequence's.
#pragma once

#include <string>

#include "platform/devices/platform.h"

namespace chirovista {

// Expects the graphics mode and a cleared screen with no viewport set;
// leaves the foreground at 14.
void ShowTitleScreen(Platform& platform);

// Row `row` (0-2) of a word in banner letters, in CP437.
std::string BannerRow(std::string_view word, int row);

}  // namespace chirovista
