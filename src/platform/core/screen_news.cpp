#include "platform/core/screen_news.h"

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

bool IsDrawing(char32_t c) {
  return (c >= 0x2500 && c <= 0x259F) || c == 0xFFFD;
}

// A letter or a digit of any script, as far as code page 437 has them: its
// accented and Greek letters, ª º µ, and the numbers ² ⁿ ½ ¼; not its
// symbols (× ÷ ± ° £).
bool IsWordCharacter(char32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
  }
  switch (c) {
    case 0xAA:    // ª
    case 0xB2:    // ²
    case 0xB5:    // µ
    case 0xBA:    // º
    case 0xBC:    // ¼
    case 0xBD:    // ½
    case 0x207F:  // ⁿ
      return true;
    case 0xD7:  // ×
    case 0xF7:  // ÷
      return false;
    default:
      return (c >= 0xC0 && c <= 0x24F) || (c >= 0x370 && c <= 0x3FF);
  }
}

// A word that only decorates: one sign, not a letter or digit, three times
// or more ("*****", "...."), which a listener would hear counted out.
bool IsDecoration(std::string_view word) {
  const std::vector<char32_t> signs = DecodeUtf8(word);
  if (signs.size() < 3 || IsWordCharacter(signs[0])) return false;
  for (const char32_t c : signs) {
    if (c != signs[0]) return false;
  }
  return true;
}

// `words` without the words that only decorate.
std::string WithoutDecoration(std::string_view words) {
  std::string kept;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string_view::npos) end = words.size();
    const std::string_view word = words.substr(start, end - start);
    if (!word.empty() && !IsDecoration(word)) {
      if (!kept.empty()) kept += ' ';
      kept += word;
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace

WordRows ReadWordRows(std::string_view screen_text) {
  WordRows rows;
  int row = 1;
  std::size_t start = 0;
  while (start < screen_text.size() && row <= 25) {
    std::size_t end = screen_text.find('\n', start);
    if (end == std::string_view::npos) end = screen_text.size();
    std::string words;
    bool has_word = false;
    for (const char32_t c :
         DecodeUtf8(screen_text.substr(start, end - start))) {
      if (c == U' ' || IsDrawing(c)) {
        if (!words.empty() && words.back() != ' ') words.push_back(' ');
      } else {
        AppendUtf8(words, c);
        has_word = has_word || IsWordCharacter(c);
      }
    }
    if (has_word) rows[row] = WithoutDecoration(words);
    ++row;
    start = end + 1;
  }
  return rows;
}

ScreenChange ScreenNews(const WordRows& before, const WordRows& after) {
  ScreenChange change;
  int differences = 0;
  for (const auto& [row, words] : after) {
    const auto it = before.find(row);
    if (it == before.end() || it->second != words) {
      change.lines.push_back(words);
      change.rows.push_back(row);
      ++differences;
    }
  }
  for (const auto& [row, words] : before) {
    if (!after.contains(row)) ++differences;
  }
  if (differences <= kWholeScreenRows) return change;
  ScreenChange whole{true, {}, {}};
  for (const auto& [row, words] : after) {
    whole.lines.push_back(words);
    whole.rows.push_back(row);
  }
  return whole;
}

int AskingRow(const WordRows& rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const std::size_t open = it->second.find('<');
    if (open != std::string::npos &&
        it->second.find('>', open) != std::string::npos) {
      return it->first;
    }
  }
  return rows.empty() ? 0 : rows.rbegin()->first;
}

std::string ReadableWords(std::string_view line) {
  const WordRows rows = ReadWordRows(line.substr(0, line.find('\n')));
  return rows.empty() ? std::string() : rows.begin()->second;
}

}  // namespace chirovista
