// The forms a line of the screen's words takes for those who read it
// without the picture: said by a voice, or written as text in the
// locale's character set (a pipe, a console screen reader, a braille
// display).
#pragma once

#include <string>
#include <string_view>

namespace chirovista {

enum class LineForm {
  kSpoken,     // the signs a listener would miss said as words
  kUtf8Text,   // as shown
  kAsciiText,  // as shown, ASCII stand-ins for the rest
};

// Whether the locale the environment names (LC_ALL, LC_CTYPE, LANG) takes
// UTF-8: the C locale and none are taken to, as terminals today do.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The text form for the locale the environment names.
LineForm TextFormOfLocale(const char* lc_all, const char* lc_ctype,
                          const char* lang);

// The ASCII character that stands in for `ch` where UTF-8 is not taken:
// frames as - | + =, blocks and drawing as #, arrows as ^ v < >, the rest
// as ?.
char AsciiStandIn(char32_t ch);

// A line as a voice should say it: the signs that carry meaning and that
// screen readers pass over unsaid, in words ("HL & LL" is "HL and LL",
// "OPTION #" is "OPTION number"), and the signs that only point at the
// picture ("\u2191 BRACELETS") left unsaid. What is shown keeps its signs.
std::string SpokenLine(std::string_view line);

// A line of UTF-8 words in `form`.
std::string LineInForm(std::string_view line, LineForm form);

}  // namespace chirovista
