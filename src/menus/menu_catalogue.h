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
    {7,
     {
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
     {7, 8, 9, 10, 11, 12, 13},
     "LIFE-LINE MENU", 56,
     {},
     30, true},
    // head
    {8,
     {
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
     {7, 8, 9, 10, 11, 12, 13, 14},
     "HEAD-LINE MENU", 56,
     {{{"HEAD LINE(HL)", 50, 2}, {" LIFE LINE(LL)", 63, 15}}},
     30, false},
    // heart
    {9,
     {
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
     {7, 8, 9, 10, 11, 12, 13, 14, 15},
     "HEART-LINE (HL) MENU", 54,
     {},
     28, false},
    // money
    {4,
     {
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
     {7, 8, 9, 10},
     "  MONEY-LINE MENU     ", 53,
     {},
     30, false},
    // marriage
    {7,
     {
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
     {7, 8, 9, 10, 11, 12, 13},
     "  MARRIAGE-LINE (ML) MENU ", 50,
     {},
     27, false},
    // travel-and-bracelets
    {5,
     {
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
     {7, 8, 9, 10, 12},
     "TRAVEL-LINE (TL) & BRACELETS", 49,
     {},
     30, false},
    // fame
    {5,
     {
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
     {7, 8, 9, 10, 11},
     " FAME-LINE (FL) MENU  ", 53,
     {},
     30, false},
    // health
    {5,
     {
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
     {7, 8, 9, 10, 11},
     "   HEALTH-LINE MENU   ", 52,
     {{{"HEALTH-LINE(HL)", 49, 2}, {"LIFE-LINE(LL)", 65, 14}}},
     30, false},
}};
// clang-format on

inline const MenuLayout& MenuFor(PalmLine line) {
  return kMenuCatalogue[static_cast<std::size_t>(line)];
}

}  // namespace chirovista
