// The picture each line menu shows, named for a listener: "The drawn left
// hand, with the life line highlighted", by the menu's title.
#pragma once

#include <vector>

#include "platform/core/narrator.h"

namespace chirovista {

std::vector<ScreenPicture> MenuPictures();

}  // namespace chirovista
