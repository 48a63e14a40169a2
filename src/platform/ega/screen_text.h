// Reads the screen back from its pixels as text: what a person sees.
#pragma once

#include <string>
#include <vector>

#include "platform/ega/display.h"

namespace chirovista {

// 25 lines of 80 characters in UTF-8, each ended by "\n". A cell of colour 0
// alone reads as a space; a cell whose pixels of one colour are exactly one
// glyph of the font reads as that character, whatever the other pixels;
// anything else as U+FFFD.
std::string ScreenText(const Display& display);

// The 25 rows of ScreenText, each without its trailing blanks.
std::vector<std::string> ScreenRows(const Display& display);
// The text screen as plain lines: ScreenRows from the first row that holds
// something to the last.
std::vector<std::string> PlainScreenLines(const Display& display);

// One cell's character code, or -1 when the cell is not one glyph; with
// `colour`, the colour the glyph is drawn in (0 for a blank cell).
int CellCode(const Display& display, int row, int col,
             int* colour = nullptr) noexcept;

}  // namespace chirovista
