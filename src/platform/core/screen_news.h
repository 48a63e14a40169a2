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
  std::vector<int> rows;  // the row of each line
};
ScreenChange ScreenNews(const WordRows& before, const WordRows& after);

// The row that asks for a key: the lowest that names one between angle
// brackets ("<ENTER> TO CONTINUE"), else the lowest of all (a menu's
// prompt); 0 when no row holds words.
int AskingRow(const WordRows& rows);

// The words a listener is read of a line of text (a printout's): the
// line's words as a screen row's are read; empty when it has none (a rule,
// a row of stars, a blank line).
std::string ReadableWords(std::string_view line);

}  // namespace chirovista
