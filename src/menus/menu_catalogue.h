// The eight line menus, in reading order: their titles, labels, options and
// the rows the options stand on.
#pragma once

#include <array>

#include "menus/menu_layout.h"
#include "reading/palm_reading.h"

namespace chirovista {

// clang-format off
inline constexpr std::array<MenuLayout, kPalmLineCount> kMenuCatalogue{{
    // life
    {.option_count = 7,
     .box_rows = {
         " 1) LONG AND CLEARLY MARKED    ",
         " 2) SHORT AND STRONG           ",
         " 3) DOUBLE OR TRIPLE LIFE LINE ",
         " 4) LONG OR SHORT BUT WAVERY   ",
         " 5) CHAINED LIFE LINE          ",
         " 6) A BREAK IN LIFE LINE       ",
         " 7) A CROSS ON THE LIFE LINE   ",
         "",
         "",
     },
     .option_rows = {7, 8, 9, 10, 11, 12, 13},
     .title = "LIFE-LINE MENU",
     .title_col = 56,
     .invalid_message_length = 30,
     .sets_background = true},
    // head
    {.option_count = 8,
     .box_rows = {
         " 1) HL AND LL JOIN AT START    ",
         " 2) HL & LL SEPERATED AT START ",
         " 3) HL SHORT & DEEP            ",
         " 4) HL LONG,DEEP & STRONG      ",
         " 5) HL IS LIGHT & WAVERY       ",
         " 6) HL CURVES TOWARDS FINGERS  ",
         " 7) HL SWOOPING DOWN           ",
         " 8) CHAINED HEAD LINE          ",
         "",
     },
     .option_rows = {7, 8, 9, 10, 11, 12, 13, 14},
     .title = "HEAD-LINE MENU",
     .title_col = 56,
     .labels = {{
         {.text = "HEAD LINE(HL)", .col = 50, .colour = 2},
         {.text = " LIFE LINE(LL)", .col = 63, .colour = 15},
     }},
     .invalid_message_length = 30,
     .sets_background = false},
    // heart
    {.option_count = 9,
     .box_rows = {
         " 1)HL STARTS UNDER INDEX FINGR ",
         " 2)HL STARTS UNDER MIDDLE FINGR",
         " 3) HL IS STRAIGHT AND DEEP    ",
         " 4) HL IS CURVED & LONG        ",
         " 5) CHAINED HEART LINE         ",
         " 6) A STAR ON THE HL           ",
         " 7) A CROSS ON THE HL          ",
         " 8) LITTLE LINE MOVING UPWARD  ",
         " 9) DOUBLE THE HEART LINE      ",
     },
     .option_rows = {7, 8, 9, 10, 11, 12, 13, 14, 15},
     .title = "HEART-LINE (HL) MENU",
     .title_col = 54,
     .invalid_message_length = 28,
     .sets_background = false},
    // money
    {.option_count = 4,
     .box_rows = {
         " 1) CLEAR MONEY LINE(A)        ",
         " 2) CLEAR MONEY LINE(B)        ",
         " 3) CLEAR MONEY LINE(C)        ",
         " 4) CLEAR MONEY LINE(D)        ",
         "",
         "",
         "",
         "",
         "",
     },
     .option_rows = {7, 8, 9, 10},
     .title = "  MONEY-LINE MENU     ",
     .title_col = 53,
     .invalid_message_length = 30,
     .sets_background = false},
    // marriage
    {.option_count = 7,
     .box_rows = {
         " 1) LONG CLEAR MARRIAGE LINE   ",
         " 2) FORK AT START OF ML        ",
         " 3) FORK AT END OF ML          ",
         " 4) OVERLAPPED OR DOUBLE ML    ",
         " 5) LINE CROSSING THE ML       ",
         " 6) BREAK IN THE ML            ",
         " 7) SERIES OF LIGHT LINES ON ML",
         "",
         "",
     },
     .option_rows = {7, 8, 9, 10, 11, 12, 13},
     .title = "  MARRIAGE-LINE (ML) MENU ",
     .title_col = 50,
     .invalid_message_length = 27,
     .sets_background = false},
    // travel-and-bracelets
    {.option_count = 5,
     .box_rows = {
         " 1) LONG & CLEARLY MARKED TL   ",
         " 2) MANY LIGHT TRAVEL LINES    ",
         " 3) TL INTERSECTS THE LIFE LINE",
         " 4) LONG & CLEARLY MARKED      ",
         "    BRACELETS                  ",
         " 5) ONE OR MORE BRACELETS      ",
         "",
         "",
         "",
     },
     .option_rows = {7, 8, 9, 10, 12},
     .title = "TRAVEL-LINE (TL) & BRACELETS",
     .title_col = 49,
     .invalid_message_length = 30,
     .sets_background = false},
    // fame
    {.option_count = 5,
     .box_rows = {
         " 1) THE PRESENCE OF FL         ",
         " 2) THE FL IS DEEP AND CLEAR   ",
         " 3) THE FAME LINE IS BROKEN    ",
         " 4) FL RISING TO RING FINGER   ",
         " 5) FL STARTS FROM HEAD LINE   ",
         "",
         "",
         "",
         "",
     },
     .option_rows = {7, 8, 9, 10, 11},
     .title = " FAME-LINE (FL) MENU  ",
     .title_col = 53,
     .invalid_message_length = 30,
     .sets_background = false},
    // health
    {.option_count = 5,
     .box_rows = {
         " 1) THE HEALTH LINE IS ABSENT  ",
         " 2) HL IS DEEP & CLEAR         ",
         " 3) HEALTH LINE IS WAVERY      ",
         " 4) CHAINED OR BROKEN HL       ",
         " 5) A BRANCH TO TIE LIFE LINE  ",
         "",
         "",
         "",
         "",
     },
     .option_rows = {7, 8, 9, 10, 11},
     .title = "   HEALTH-LINE MENU   ",
     .title_col = 52,
     .labels = {{
         {.text = "HEALTH-LINE(HL)", .col = 49, .colour = 2},
         {.text = "LIFE-LINE(LL)", .col = 65, .colour = 14},
     }},
     .invalid_message_length = 30,
     .sets_background = false},
}};
// clang-format on

// Every option has its row, in order inside the box, and no row is given to
// an option the menu does not have; every box row is the box's width.
constexpr bool IsWhole(const MenuLayout& layout) {
  if (layout.option_count < 1 || layout.option_count > 9) return false;
  int previous = kFirstBoxRow - 1;
  for (int k = 0; k < 9; ++k) {
    const int row = layout.option_rows[static_cast<std::size_t>(k)];
    if (k >= layout.option_count) {
      if (row != 0) return false;
      continue;
    }
    if (row <= previous || row >= kFirstBoxRow + kBoxRowCount) return false;
    previous = row;
  }
  for (const std::string_view row : layout.box_rows) {
    if (!row.empty() && row.size() != kBoxInnerWidth) return false;
  }
  return true;
}
static_assert(
    [] {
      for (const MenuLayout& layout : kMenuCatalogue) {
        if (!IsWhole(layout)) return false;
      }
      return true;
    }(),
    "a menu layout has lost or gained an option row");

inline const MenuLayout& MenuFor(PalmLine line) {
  return kMenuCatalogue[static_cast<std::size_t>(line)];
}

// What the picture highlights while each line's menu is open, in words, for
// those who hear the screen rather than see it.
inline constexpr std::array<const char*, kPalmLineCount> kSpokenLineNames{
    "the life line",     "the head line",
    "the heart line",    "the money lines A, B, C and D",
    "the marriage line", "the travel lines and the bracelets",
    "the fame line",     "the health line"};

}  // namespace chirovista
