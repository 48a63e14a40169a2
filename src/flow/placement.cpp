#include "flow/placement.h"

#include <string>

namespace chirovista {

void PutLineAt(Platform& platform, int row, int col, std::string_view text) {
  platform.MoveCursor(row, col);
  platform.PutLine(text);
}

void DrawDoubleFrame(Platform& platform, int top_row, int left_col,
                     int bottom_row, int right_col) {
  const std::string rule(static_cast<std::size_t>(right_col - left_col - 1),
                         '\xCD');
  platform.MoveCursor(top_row, left_col);
  platform.PutLine("\xC9" + rule + "\xBB");
  for (int row = top_row + 1; row < bottom_row; ++row) {
    platform.MoveCursor(row, left_col);
    platform.PutText("\xBA");
    platform.MoveCursor(row, right_col);
    platform.PutText("\xBA");
  }
  platform.MoveCursor(bottom_row, left_col);
  platform.PutLine("\xC8" + rule + "\xBC");
}

}  // namespace chirovista
