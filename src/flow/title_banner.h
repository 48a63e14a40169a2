// The block letters of the title banner: 3 rows of 5 box-drawing characters
// a letter, written in UTF-8 here for the eye and turned into CP437 when
// drawn.
#pragma once

#include <array>
#include <string_view>

namespace chirovista {

struct BannerLetter {
  char letter;
  std::array<std::string_view, 3> rows;  // 5 characters each
};

inline constexpr int kBannerLetterWidth = 5;

// clang-format off
inline constexpr std::array<BannerLetter, 7> kBannerLetters{{
    {'P', {"╔═══╗",
           "╟───╜",
           "╨    "}},
    {'A', {"╔═══╗",
           "╟───╢",
           "╨   ╨"}},
    {'L', {"╥    ",
           "║    ",
           "╚═══╛"}},
    {'M', {"╔═╤═╗",
           "║ │ ║",
           "╨ ╧ ╨"}},
    {'R', {"╔═══╗",
           "╟──┬╜",
           "╨  ╘╕"}},
    {'E', {"╔═══╕",
           "╟─── ",
           "╚═══╛"}},
    {'D', {"╔═══╕",
           "║   │",
           "╚═══╛"}},
}};
// clang-format on

// Rows 8-10 from column 29, rows 12-14 from column 23: both centred.
inline constexpr std::string_view kBannerFirstWord = "PALM";
inline constexpr std::string_view kBannerSecondWord = "READER";

}  // namespace chirovista
