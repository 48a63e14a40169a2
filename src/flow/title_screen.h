// The title screen under the info prompt.
#pragma once

#include "platform/platform.h"

namespace chirovista {

void ShowTitleScreen(Platform& platform);

}  // namespace chirovista
