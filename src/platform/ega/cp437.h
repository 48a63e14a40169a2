// Code page 437: the character set of the screen, the font and the printer.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace chirovista {

// Unicode code point of each CP437 code. Codes 1-31 and 127 are the graphic
// symbols the display shows for them; code 0 is shown blank.
extern const std::array<char32_t, 256> kCp437ToUnicode;

void AppendUtf8(std::string& out, char32_t code_point);
// Writes a code point's UTF-8 bytes (one to four) at `out`; returns their
// end. It cannot throw, so that hot loops need no cleanup around it.
char* PutUtf8(char* out, char32_t code_point) noexcept;

// The UTF-8 form of a text of CP437 codes.
std::string Cp437ToUtf8(std::string_view cp437);

// The code points of a UTF-8 text.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);

// The CP437 code of a character, or -1 when CP437 has none.
int Cp437Code(char32_t code_point);

// The CP437 codes of a UTF-8 text; characters CP437 lacks become "?".
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace chirovista
