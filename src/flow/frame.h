// A double-line frame drawn as the program's screens draw theirs: the top
// and bottom lines whole, the sides a character at each end of each row.
#pragma once

#include "platform/platform.h"

namespace chirovista {

void DrawDoubleFrame(Platform& platform, int top_row, int left_col,
                     int bottom_row, int right_col);

}  // namespace chirovista
