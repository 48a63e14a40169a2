// The palm line figures, in screen pixels inside the hand panel.
#pragma once

#include <array>

#include "picture/segments.h"

namespace chirovista {

// clang-format off
//                                                    x1   y1   x2   y2
inline constexpr auto kLifeLineFigure = std::to_array<Segment>({
    {129, 175, 150, 180}, {150, 180, 160, 185}, {160, 185, 170, 190},
    {170, 190, 180, 195}, {180, 195, 195, 205}, {195, 205, 200, 210},
    {200, 210, 205, 220}, {205, 220, 207, 225}, {207, 225, 210, 235},
    {210, 235, 210, 260}, {210, 260, 207, 280}, {207, 280, 205, 285},
});
inline constexpr auto kHeadLineFigure = std::to_array<Segment>({
    {129, 171, 280, 220},
});
inline constexpr auto kHeartLineFigure = std::to_array<Segment>({
    {175, 143, 180, 155}, {180, 155, 210, 175}, {210, 175, 323, 200},
});
inline constexpr auto kMoneyLinesFigure = std::to_array<Segment>({
    {150, 157, 185, 275}, {200, 157, 180, 275}, {295, 162, 200, 220},
    {300, 172, 190, 275},
});
// After the money menu line C starts inside the cells where "(C)" stood.
inline constexpr auto kMoneyLinesPlainFigure = std::to_array<Segment>({
    {150, 157, 185, 275}, {200, 157, 180, 275}, {275, 157, 200, 220},
    {300, 172, 190, 275},
});
inline constexpr auto kMarriageLineFigure = std::to_array<Segment>({
    {303, 175, 330, 175},
});
inline constexpr auto kTravelLinesFigure = std::to_array<Segment>({
    {315, 272, 277, 275}, {307, 282, 270, 285},
});
inline constexpr auto kBraceletsFigure = std::to_array<Segment>({
    {150, 293, 285, 293}, {150, 305, 285, 305},
});
inline constexpr auto kFameLineFigure = std::to_array<Segment>({
    {250, 285, 230, 155},
});
inline constexpr auto kHealthLineFigure = std::to_array<Segment>({
    {225, 285, 285, 165},
});

// Each label at the upper end of its money line.
inline constexpr auto kMoneyLabels = std::to_array<PanelLabel>({
    {11, 18, "(A)"}, {11, 26, "(B)"}, {12, 33, "(C)"}, {12, 39, "(D)"},
});
// An up arrow (code 24) under the lower bracelet line.
inline constexpr PanelLabel kBraceletsLabel{23, 22, "\x18 BRACELETS"};
// clang-format on

// The counts of the drawings, so that a lost or doubled row does not compile.
static_assert(kLifeLineFigure.size() == 12);
static_assert(kHeadLineFigure.size() == 1);
static_assert(kHeartLineFigure.size() == 3);
static_assert(kMoneyLinesFigure.size() == 4);
static_assert(kMoneyLinesPlainFigure.size() == 4);
static_assert(kMarriageLineFigure.size() == 1);
static_assert(kTravelLinesFigure.size() == 2);
static_assert(kBraceletsFigure.size() == 2);
static_assert(kFameLineFigure.size() == 1);
static_assert(kHealthLineFigure.size() == 1);
static_assert(kMoneyLabels.size() == 4);

inline constexpr int kHighlightColour = 2;
inline constexpr int kNormalColour = 15;
inline constexpr int kLifeBesideHealthColour = 14;

}  // namespace chirovista
