// What makes the option menu one line's menu.
#pragma once

#include <array>
#include <string_view>

namespace chirovista {

inline constexpr int kBoxRowCount = 9;  // box rows 7 to 15
inline constexpr int kFirstBoxRow = 7;
inline constexpr int kBoxInnerWidth = 31;  // between the side frames

struct MenuLabel {
  std::string_view text;
  int col = 0;
  int colour = 0;
};

struct MenuLayout {
  int option_count = 0;  // options 1..n, marks 1..n
  // The insides of box rows 7 to 15, 31 characters each; an empty one is
  // the empty box line.
  std::array<std::string_view, kBoxRowCount> box_rows{};
  // The row of option k is option_rows[k - 1].
  std::array<int, 9> option_rows{};
  std::string_view title;
  int title_col = 0;
  std::array<MenuLabel, 2> labels{};  // none when their texts are empty
  int invalid_message_length = 30;    // 27, 28 or 30
  bool sets_background = false;       // the life menu turns colour 0 blue
};

}  // namespace chirovista
