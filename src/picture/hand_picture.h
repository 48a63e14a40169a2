// The left panel of the reading screen: the framed hand. From here on every
// line drawn is clipped to the panel; text is not.
#pragma once

#include "platform/devices/platform.h"

namespace chirovista {

// Fills the panel (erasing figures and labels in it), draws the outline and
// the frame; leaves the panel's viewport set and the foreground at 15.
// Called by the reading screen and by the two rebuilding restores.
void PrepareHandPanel(Platform& platform);

}  // namespace chirovista
