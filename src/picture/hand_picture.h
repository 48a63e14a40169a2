// The left panel: the framed hand.
#pragma once

#include "platform/platform.h"

namespace chirovista {

void PrepareHandPanel(Platform& platform);

}  // namespace chirovista
