// Reading the screen back from its pixels, and the font behind it.
#include "platform/ega/screen_text.h"

#include <gtest/gtest.h>

#include "platform/ega/cp437.h"
#include "platform/ega/font.h"

namespace chirovista {
namespace {

TEST(ScreenText, EveryGlyphReadsBackAsItsCharacter) {
  Display display;
  display.EnterGraphicsMode();
  // Codes 1-255 but the blanks, one per cell, in varying colours.
  std::string expected;
  for (int code = 1; code < 255; ++code) {
    display.SetColors(1 + code % 15);
    display.MoveCursor(1 + (code - 1) / 80, 1 + (code - 1) % 80);
    display.PutText(std::string(1, static_cast<char>(code)));
  }
  for (int code = 1; code < 255; ++code) {
    EXPECT_EQ(CellCode(display, 1 + (code - 1) / 80, 1 + (code - 1) % 80),
              code);
  }
  const std::string text = ScreenText(display);
  EXPECT_EQ(text.substr(0, 3), Cp437ToUtf8("\x01"));
  EXPECT_NE(text.find("╔"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

TEST(ScreenText, AGlyphReadsOverOtherColoursAndNoGlyphAsReplacement) {
  Display display;
  display.EnterGraphicsMode();
  display.DrawLine(0, 0, 3, 0, 4);  // a stroke that is no glyph
  display.SetColors(14);
  display.MoveCursor(1, 2);
  display.PutText("A");
  display.DrawLine(9, 0, 9, 0, 2);  // a second colour in the cell
  const std::string text = ScreenText(display);
  // The yellow pixels are the A, whatever the green one beside them.
  EXPECT_EQ(text.substr(0, 5),
            "\xEF\xBF\xBD"
            "A ");
}

// Box-drawing glyphs the program's frames use: their strokes must reach the
// cell edges in line with their neighbours, or frames would leak a fill.
TEST(Font, BoxDrawingGlyphsMeetAtCellEdges) {
  // For each glyph: which of its edges carry a stroke.
  struct Joint {
    int code;
    bool up, down, left, right;
  };
  const std::vector<Joint> joints = {
      {0xC9, false, true, false, true}, {0xBB, false, true, true, false},
      {0xC8, true, false, false, true}, {0xBC, true, false, true, false},
      {0xCD, false, false, true, true}, {0xBA, true, true, false, false},
      {0xCC, true, true, false, true},  {0xB9, true, true, true, false},
      {0xC7, true, true, false, true},  {0xB6, true, true, true, false},
      {0xC4, false, false, true, true}, {0xB3, true, true, false, false},
      {0xDA, false, true, false, true}, {0xBF, false, true, true, false},
      {0xC0, true, false, false, true}, {0xD9, true, false, true, false},
  };
  const Glyph& horizontal_double = kFont[0xCD];
  const Glyph& vertical_double = kFont[0xBA];
  for (const Joint& j : joints) {
    const Glyph& g = kFont[j.code];
    const bool single_h = j.code == 0xC4 || j.code == 0xC7 || j.code == 0xB6 ||
                          j.code == 0xDA || j.code == 0xBF || j.code == 0xC0 ||
                          j.code == 0xD9;
    const bool single_v = j.code == 0xB3 || j.code == 0xDA || j.code == 0xBF ||
                          j.code == 0xC0 || j.code == 0xD9;
    const Glyph& h = single_h ? kFont[0xC4] : horizontal_double;
    const Glyph& v = single_v ? kFont[0xB3] : vertical_double;
    for (int row = 0; row < kCellHeight; ++row) {
      const int left = j.left ? h[row] & 0x80 : 0;
      const int right = j.right ? h[row] & 0x01 : 0;
      EXPECT_EQ(g[row] & 0x80, left) << j.code << " row " << row;
      EXPECT_EQ(g[row] & 0x01, right) << j.code << " row " << row;
    }
    EXPECT_EQ(g[0], j.up ? v[0] : 0) << j.code;
    EXPECT_EQ(g[kCellHeight - 1], j.down ? v[kCellHeight - 1] : 0) << j.code;
  }
  // The strokes are there at all: a double rule reaches both side edges.
  EXPECT_NE(horizontal_double[5] & 0x81, 0);
  EXPECT_NE(vertical_double[0], 0);
}

}  // namespace
}  // namespace chirovista
