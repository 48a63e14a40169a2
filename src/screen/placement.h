// Absolute placement, as every screen of the program is built: a text at a
// row and column, and double-line frames.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices/platform.h"

namespace chirovista {

// A frame's row: `left`, `width` times `fill`, `right`.
std::string FrameRow(char left, char fill, int width, char right);

// MoveCursor to (row, col), then PutLine of the text.
void PutLineAt(Platform& platform, int row, int col, std::string_view text);

// The top and bottom lines whole, the sides a character at each end of
// each row between them.
void DrawDoubleFrame(Platform& platform, int top_row, int left_col,
                     int bottom_row, int right_col);

}  // namespace chirovista
