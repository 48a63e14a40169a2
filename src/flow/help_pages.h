// The five help pages shown from the info prompt.
#pragma once

#include "platform/platform.h"

namespace chirovista {

void ShowHelpPages(Platform& platform);

}  // namespace chirovista
