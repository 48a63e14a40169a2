// What changed on the screen, in words: the rows of its text that hold
// words, and at each wait the rows that changed, or the whole screen when
// it is a new one. The words of every edition's news (narrator.h).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace chirovista {

// Row number (from 1) -> the row's words: frames, blocks and U+FFFD taken
// out, runs of spaces made one, words of one sign repeated ("*****", "....")
// left out as decoration, rows without a letter or digit left out.
using WordRows = std::map<int, std::string>;
WordRows ReadWordRows(std::string_view screen_text);

// A change of more rows than a prompt or a message has is a new screen.
inline constexpr int kWholeScreenRows = 3;

// What to say for the change from `before` to `after`: the rows that
// changed, or every row of a new screen.
struct ScreenChange {
  bool new_screen = false;
  std::vector<std::string> lines;
};
ScreenChange ScreenNews(const WordRows& before, const WordRows& after);

}  // namespace chirovista
