// The palm line figures, in screen pixels inside the hand panel.
#pragma once

#include <array>

#include "picture/segments.h"

namespace chirovista {

// clang-format off
//                                                    x1   y1   x2   y2
inline constexpr std::array<Segment, 12> kLifeLineFigure{{
    {129, 175, 150, 180}, {150, 180, 160, 185}, {160, 185, 170, 190},
    {170, 190, 180, 195}, {180, 195, 195, 205}, {195, 205, 200, 210},
    {200, 210, 205, 220}, {205, 220, 207, 225}, {207, 225, 210, 235},
    {210, 235, 210, 260}, {210, 260, 207, 280}, {207, 280, 205, 285},
}};
inline constexpr std::array<Segment, 1> kHeadLineFigure{{
    {129, 171, 280, 220},
}};
inline constexpr std::array<Segment, 3> kHeartLineFigure{{
    {175, 143, 180, 155}, {180, 155, 210, 175}, {210, 175, 323, 200},
}};
inline constexpr std::array<Segment, 4> kMoneyLinesFigure{{
    {150, 157, 185, 275}, {200, 157, 180, 275}, {295, 162, 200, 220},
    {300, 172, 190, 275},
}};
// After the money menu line C starts inside the cells where "(C)" stood.
inline constexpr std::array<Segment, 4> kMoneyLinesPlainFigure{{
    {150, 157, 185, 275}, {200, 157, 180, 275}, {275, 157, 200, 220},
    {300, 172, 190, 275},
}};
inline constexpr std::array<Segment, 1> kMarriageLineFigure{{
    {303, 175, 330, 175},
}};
inline constexpr std::array<Segment, 2> kTravelLinesFigure{{
    {315, 272, 277, 275}, {307, 282, 270, 285},
}};
inline constexpr std::array<Segment, 2> kBraceletsFigure{{
    {150, 293, 285, 293}, {150, 305, 285, 305},
}};
inline constexpr std::array<Segment, 1> kFameLineFigure{{
    {250, 285, 230, 155},
}};
inline constexpr std::array<Segment, 1> kHealthLineFigure{{
    {225, 285, 285, 165},
}};

// Each label at the upper end of its money line.
inline constexpr std::array<PanelLabel, 4> kMoneyLabels{{
    {11, 18, "(A)"}, {11, 26, "(B)"}, {12, 33, "(C)"}, {12, 39, "(D)"},
}};
// An up arrow (code 24) under the lower bracelet line.
inline constexpr PanelLabel kBraceletsLabel{23, 22, "\x18 BRACELETS"};
// clang-format on

inline constexpr int kHighlightColour = 2;
inline constexpr int kNormalColour = 15;
inline constexpr int kLifeBesideHealthColour = 14;

}  // namespace chirovista
