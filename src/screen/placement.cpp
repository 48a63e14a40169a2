#include "screen/placement.h"

#include <string>

namespace chirovista {

std::string FrameRow(char left, char fill, int width, char right) {
  return left + std::string(static_cast<std::size_t>(width), fill) + right;
}

void PutLineAt(Platform& platform, int row, int col, std::string_view text) {
  platform.MoveCursor(row, col);
  platform.PutLine(text);
}

void DrawDoubleFrame(Platform& platform, int top_row, int left_col,
                     int bottom_row, int right_col) {
  const int width = right_col - left_col - 1;
  PutLineAt(platform, top_row, left_col,
            FrameRow('\xC9', '\xCD', width, '\xBB'));
  for (int row = top_row + 1; row < bottom_row; ++row) {
    platform.MoveCursor(row, left_col);
    platform.PutText("\xBA");
    platform.MoveCursor(row, right_col);
    platform.PutText("\xBA");
  }
  PutLineAt(platform, bottom_row, left_col,
            FrameRow('\xC8', '\xCD', width, '\xBC'));
}

}  // namespace chirovista
