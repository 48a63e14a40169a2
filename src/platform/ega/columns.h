// Where text goes on an 80-column line: the rules the screen and the printer
// share. "Used" is the number of characters already on the current line.
#pragma once

#include <cstddef>
#include <string>

namespace chirovista {

constexpr int kLineWidth = 80;

// A text that does not fit into the rest of a line that already holds
// something starts on a fresh line.
constexpr bool FitNeedsLineEnd(int used, std::size_t length) {
  return used > 0 && length > static_cast<std::size_t>(kLineWidth - used);
}

// TabTo(n) aims at this many characters before the cursor: column n, folded
// into the line; n below 1 counts as 1.
constexpr int TabTargetUsed(int n) {
  if (n < 1) n = 1;
  return (n - 1) % kLineWidth;
}

// The numeric form: a sign place (space or "-"), the digits, a space.
std::string NumericForm(long number);

}  // namespace chirovista
