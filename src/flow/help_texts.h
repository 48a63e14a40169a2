// The texts of the five help pages, each written at its row and column in
// its colour, in the order listed. A piece in another colour that follows a
// text lands in blanks of it, so that the row reads as one sentence.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace chirovista {

struct PageText {
  int row;
  int col;
  int colour;
  std::string_view text;
  int repeat = 1;  // > 1: the text is one character written this often
};

constexpr int Centred(std::string_view text) {
  return (80 - static_cast<int>(text.size())) / 2 + 1;
}

// clang-format off
inline constexpr std::array<PageText, 11> kHelpPage1{{
    { 6, 14, 14, "On the left of the screen will be a representation of"},
    { 7, 14, 14, "your left hand, and the LINES you are reading will be"},
    { 8, 14, 14, "added to it as you progress with the screens(LINES)."},
    {10, 14, 14, "On the right of the screen will be the descriptions"},
    {11, 14, 14, "for the particular line you are looking at."},
    {13, 14, 14, "At the beginning of each description there"},
    {14, 14, 14, "is a number, the number is used to choose that"},
    {15, 14, 14, "particular line description. More than one is O.K."},
    {19, 14,  7, "ONLY 0 THROUGH MAXIMUM OPTION # ARE ACCEPTABLE ENTRIES"},
    {20, 14,  7, "ALL OTHER KEYS WILL BE REJECTED. i.e. <ENTER> <SPACE>."},
    {21, 14,  7, "FOLLOW OPTIONS IN MENUS!"},
}};

// The numbering 1, 2, 5, 6, 8 stands as the program has always shown it.
inline constexpr std::array<PageText, 8> kHelpPage2{{
    { 5, 28, 14, "HOW TO USE THE CHIROVISTA !"},
    { 7,  4, 14, "1. Compare the line on your hand that is corresponding to the line"},
    { 8,  4, 14, "   on the screen."},
    {10,  4, 14, "2. Identify all the characteristics of that line by selecting the"},
    {11,  4, 14, "   option number(s) that correspond to YOUR line."},
    {13,  4, 14, "5. You are allowed to enter more than one option."},
    {15,  4, 14, "6. After you enter the option number, that particular number will be erased."},
    {17,  4, 14, "8. Enter \"0\" to continue to the next screen for reading the next LINE."},
}};

inline constexpr std::array<PageText, 22> kHelpPage3{{
    { 4, 16, 14, "THIS IS AN EXAMPLE OF HOW TO USE THE CHIROVISTA."},
    { 6,  4, 14, "If the life line is      and        and also has a       on it:"},
    { 7,  4, 14, "\xC4", 63},
    { 6, 24, 15, "LONG"},
    { 6, 33, 15, "WAVERY"},
    { 6, 55, 15, "CROSS"},
    { 9,  4, 14, "Assume that you have identified the life line and all the above"},
    {10,  4, 15, "3 characteristics"},
    {10, 22, 14, "on your hand."},
    {12,  4, 14, "Now enter the option number   followed by number   and  , then \"0\" (EXIT)."},
    {12, 32, 15, "1"},
    {12, 53, 15, "4"},
    {12, 59, 15, "7"},
    {14,  4, 14, "\xCD", 65},
    {16,  4, 14, "Number 1 = 1) LONG AND CLEARLY MARKED. "},
    {17,  4, 14, "The reason for entering number   is because #1 describes one of the"},
    {18,  4, 14, "characteristics of THE LIFE LINE ---     . So the same logic applies"},
    {19,  4, 14, "to identification 4 and 7."},
    {17, 35, 15, "1"},
    {18, 41, 15, "LONG"},
    {19, 22, 15, "4"},
    {19, 28, 15, "7"},
}};

inline constexpr std::array<PageText, 6> kHelpPage4{{
    { 5, 10, 14, "After finishing the input, you come to the final stage,"},
    { 6, 10, 14, "the output! This version outputs to a printer OR screen."},
    { 7, 10, 14, "You choose from <Printer>, <Screen>, <Run again> or"},
    { 8, 10, 14, "<Esc to Quit>. You can ONLY choose SCREEN THEN PRINTER,"},
    { 9, 10, 14, "not PRINTER THEN SCREEN sequences."},
    {11, 10, 14, "You can <Esc> to quit the program at the menus."},
}};

// The distribution notice: row 8 keeps a gap after "you" for the yellow
// "USE", so that rows 6 to 8 read as one sentence.
inline constexpr std::string_view kNoticeName = "CHIROVISTA";
inline constexpr std::string_view kNoticeWhat = "A palm reading program for your left hand";
inline constexpr std::string_view kNoticeShare = "Free to copy and to share";
inline constexpr std::string_view kNoticeSource = "Source: the chirovista git repository";
inline constexpr std::array<PageText, 8> kHelpPage5{{
    { 6, 14,  7, "This program is free to share. Copy it, give it to your"},
    { 7, 14,  7, "friends, pass it round the office: all we ask is that"},
    { 8, 14,  7, "you     it for fun, and keep this notice with it."},
    { 8, 18, 14, "USE"},
    {13, Centred(kNoticeName), 15, kNoticeName},
    {14, Centred(kNoticeWhat), 15, kNoticeWhat},
    {15, Centred(kNoticeShare), 15, kNoticeShare},
    {16, Centred(kNoticeSource), 15, kNoticeSource},
}};
// clang-format on

inline constexpr std::array<std::span<const PageText>, 5> kHelpPages{
    kHelpPage1, kHelpPage2, kHelpPage3, kHelpPage4, kHelpPage5};

}  // namespace chirovista
