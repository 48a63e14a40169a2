/*
 * Rewrites a line of UTF-8 for the way it is given out: unchanged, in ASCII, or with signs put
 * into words for a voice. LineInForm picks the path. The ASCII path decodes the line and puts one
 * character for each code point, while the spoken path works on bytes and may lengthen or shorten
 * the line. The locale functions choose between the two text forms.
 */
#include "platform/core/text_form.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

// Only `text` is folded, so `part` must be given in lower case.
bool ContainsFolded(std::string_view text, std::string_view part) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower.find(part) != std::string::npos;
}

// The signs a voice says as words, with the words; none: left unsaid.
struct SpokenSign {
  std::string_view sign;
  std::string_view words;
};
constexpr std::array<SpokenSign, 3> kSpokenSigns{{
    {"&", "and"},
    {"#", "number"},
    {"\u2191", ""},  // points at a part of the picture
}};

}  // namespace

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    // The first name that is set and not empty decides alone: with lc_all "de_DE.ISO-8859-1" the
    // answer is false, even if lang ends in "UTF-8".
    if (name == nullptr || *name == '\0') continue;
    const std::string_view locale(name);
    if (locale == "C" || locale == "POSIX") return true;
    return ContainsFolded(locale, "utf-8") || ContainsFolded(locale, "utf8");
  }
  return true;
}

LineForm TextFormOfLocale(const char* lc_all, const char* lc_ctype,
                          const char* lang) {
  return LocaleIsUtf8(lc_all, lc_ctype, lang) ? LineForm::kUtf8Text
                                              : LineForm::kAsciiText;
}

char AsciiStandIn(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  switch (ch) {
    case 0x2500:  // ─
    case 0x2501:  // ━
      return '-';
    case 0x2502:  // │
    case 0x2503:  // ┃
    case 0x2551:  // ║
      return '|';
    case 0x2550:  // ═
      return '=';
    case 0x2191:  // ↑
      return '^';
    case 0x2193:  // ↓
      return 'v';
    case 0x2190:  // ←
      return '<';
    case 0x2192:  // →
      return '>';
    default:
      break;
  }
  // The switch has already returned for the straight lines it lists, so corners and crossings such
  // as ┌ and ┼ end here as '+'.
  if (ch >= 0x2500 && ch <= 0x257F) return '+';
  if (ch == 0x2800) return ' ';  // an empty braille pattern
  if ((ch >= 0x2580 && ch <= 0x259F) || (ch > 0x2800 && ch <= 0x28FF)) {
    return '#';
  }
  return '?';
}

std::string SpokenLine(std::string_view line) {
  std::string spoken;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto* sign = std::find_if(kSpokenSigns.begin(), kSpokenSigns.end(),
                                    [&](const SpokenSign& s) {
                                      return line.substr(i).starts_with(s.sign);
                                    });
    if (sign == kSpokenSigns.end()) {
      // Copying byte by byte keeps longer UTF-8 characters whole, because no sign in the table can
      // match from the middle of one.
      spoken += line[i++];
      continue;
    }
    i += sign->sign.size();
    if (sign->words.empty()) {
      // Unsaid, and the space after it with it.
      if (i < line.size() && line[i] == ' ') ++i;
      continue;
    }
    // A word of its own: spaces around it where the line has none.
    if (!spoken.empty() && spoken.back() != ' ') spoken += ' ';
    // "A&B" becomes "A and B", and "A & B" comes out the same, since spaces already there are not
    // doubled. At the end of the line no space is added.
    spoken += sign->words;
    if (i < line.size() && line[i] != ' ') spoken += ' ';
  }
  return spoken;
}

std::string LineInForm(std::string_view line, LineForm form) {
  switch (form) {
    case LineForm::kSpoken:
      return SpokenLine(line);
    case LineForm::kUtf8Text:
      break;
    case LineForm::kAsciiText: {
      std::string ascii;
      for (const char32_t c : DecodeUtf8(line)) ascii += AsciiStandIn(c);
      return ascii;
    }
  }
  return std::string(line);
}

}  // namespace chirovista
