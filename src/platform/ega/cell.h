// The size of a text cell, which is also the size of every glyph of the
// font: the one place it is written.
#pragma once

namespace chirovista {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;

}  // namespace chirovista
