// The outline of the left hand, palm towards the viewer, thumb to the left.
#pragma once

#include <array>

#include "picture/segments.h"

namespace chirovista {

// clang-format off
inline constexpr auto kHandOutline = std::to_array<Segment>({
    //  x1   y1   x2   y2
    // thumb
    { 18, 194,  15, 198}, { 15, 198,  17, 203}, { 17, 203,  40, 224},
    { 50, 235,  60, 245}, { 50, 235,  40, 225}, { 60, 245,  90, 260},
    {108, 225,  90, 220}, { 90, 220,  55, 198}, { 55, 198,  35, 192},
    { 35, 192,  26, 193}, { 26, 193,  18, 194},
    // little finger, outer and inner edge
    {327,  76, 328, 100}, {328, 100, 330, 139},
    {298,  72, 297, 100}, {297, 100, 296, 155},
    // fork between ring and little finger
    {286, 150, 302, 160},
    // ring finger, right and left edge
    {283,  40, 282, 100}, {282, 100, 284, 150},
    {248,  39, 247, 100}, {247, 100, 246, 145},
    // ring finger, tip
    {283,  39, 280,  34}, {280,  34, 277,  32}, {277,  32, 274,  30},
    {274,  30, 269,  29}, {269,  29, 265,  28}, {265,  28, 262,  29},
    {262,  29, 257,  30}, {257,  30, 254,  32}, {254,  32, 251,  34},
    {251,  34, 248,  38},
    // little finger, tip
    {298,  71, 300,  67}, {300,  67, 304,  65}, {304,  65, 312,  64},
    {312,  64, 315,  64}, {315,  64, 318,  65}, {318,  65, 326,  75},
    // right edge of the palm, down towards the wrist
    {330, 140, 330, 210}, {320, 267, 312, 280}, {325, 255, 320, 266},
    {325, 255, 329, 210},
    // middle finger, left and right edge
    {195,  13, 194,  60}, {194,  60, 193, 140},
    {232,  13, 233,  60}, {233,  60, 234, 145},
    // fork between middle and ring finger
    {234, 146, 237, 148}, {237, 148, 241, 148}, {241, 148, 245, 146},
    // middle finger, tip
    {195,  12, 197,  10}, {232,  12, 230,  10}, {197,  10, 200,   8},
    {230,  10, 227,   8}, {200,   8, 203,   7}, {227,   8, 224,   7},
    {203,   7, 205,   6}, {224,   7, 222,   6}, {205,   6, 209,   5},
    {222,   6, 218,   5}, {209,   5, 220,   5},
    // index finger, left edge, and the edge of the palm down to the thumb
    {125,  35, 130, 150}, {130, 150, 130, 160}, {130, 160, 125, 200},
    {125, 200, 115, 220}, {115, 220, 111, 222}, {111, 222, 108, 225},
    // index finger, right edge; fork between index and middle finger
    {162,  31, 174, 140},
    {174, 140, 187, 145}, {184, 145, 192, 141},
    // index finger, tip
    {125,  34, 127,  31}, {127,  31, 129,  30}, {129,  30, 131,  29},
    {131,  29, 133,  28}, {133,  28, 135,  27}, {135,  27, 137,  26},
    {137,  26, 139,  25}, {139,  25, 141,  24}, {141,  24, 145,  24},
    {145,  24, 147,  24}, {147,  24, 149,  24}, {149,  24, 151,  25},
    {151,  25, 153,  26}, {153,  26, 155,  27}, {155,  27, 157,  28},
    {157,  28, 159,  29}, {159,  29, 161,  30},
    // wrist and the base of the thumb
    {130, 280, 140, 283}, {140, 283, 160, 283}, {140, 290, 125, 280},
    {125, 280, 140, 300}, {150, 293, 298, 293}, {298, 293, 304, 291},
    {140, 300, 140, 330}, {140, 290, 150, 293}, {312, 280, 295, 300},
    {295, 300, 297, 330}, {140, 297, 150, 305}, {150, 305, 285, 305},
    {285, 305, 295, 302}, { 90, 260, 130, 280},
});

// The panel's edge pixels, drawn in colour 14 over the outline.
inline constexpr auto kPanelFrame = std::to_array<Segment>({
    {0, 0, 355, 0}, {0, 349, 355, 349}, {0, 0, 0, 349}, {355, 0, 355, 349},
});
// clang-format on

// The counts of the drawings, so that a lost or doubled row does not compile.
static_assert(kHandOutline.size() == 98);
static_assert(kPanelFrame.size() == 4);

inline constexpr int kPanelFill = 9;
inline constexpr int kPanelBorder = 1;
inline constexpr int kOutlineColour = 15;
inline constexpr int kFrameColour = 14;
inline constexpr int kPanelRight = 355;  // the panel is x 0..355, y 0..349

}  // namespace chirovista
