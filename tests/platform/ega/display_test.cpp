// The pixel rules of the screen model: lines, fills, viewports, text cells.
#include "platform/ega/display.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ega/screen_text.h"

namespace chirovista {
namespace {

using Points = std::set<std::pair<int, int>>;

Display GraphicsDisplay() {
  Display display;
  display.EnterGraphicsMode();
  return display;
}

// Every pixel that is not colour 0.
Points Drawn(const Display& display) {
  Points points;
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      if (display.Pixel(x, y) != 0) points.insert({x, y});
    }
  }
  return points;
}

int CountColour(const Display& display, int colour) {
  int n = 0;
  for (std::uint8_t p : display.pixels()) n += p == colour ? 1 : 0;
  return n;
}

std::string RowText(const Display& display, int row) {
  std::string text;
  for (int col = 1; col <= Display::kColumns; ++col) {
    const int code = CellCode(display, row, col);
    text.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return text;
}

TEST(DisplayLines, QuarterPixelRule) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {1, 4, 0, 0, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {7, 3, 7, 0, {{7, 0}, {7, 1}, {7, 2}, {7, 3}}},
      {9, 9, 9, 9, {{9, 9}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {0, 2, 4, 1, {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
  };
  for (const Case& c : cases) {
    Display display = GraphicsDisplay();
    display.DrawLine(c.x1, c.y1, c.x2, c.y2, 14);
    EXPECT_EQ(Drawn(display), c.expected)
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    for (const auto& [x, y] : c.expected) EXPECT_EQ(display.Pixel(x, y), 14);
  }
}

TEST(DisplayLines, OmittedColourIsTheForeground) {
  Display display = GraphicsDisplay();
  display.SetColors(2);
  display.DrawLine(10, 10, 20, 10);
  EXPECT_EQ(display.Pixel(15, 10), 2);
}

TEST(DisplayViewport, PanelFillBorderAndClipping) {
  Display display = GraphicsDisplay();
  display.SetViewport(0, 0, 355, 349, 9, 1);
  EXPECT_EQ(CountColour(display, 9), 356 * 350);
  EXPECT_EQ(CountColour(display, 1), 350);
  for (int y = 0; y < Display::kHeight; ++y) {
    EXPECT_EQ(display.Pixel(355, y), 9);
    EXPECT_EQ(display.Pixel(356, y), 1);
    EXPECT_EQ(display.Pixel(357, y), 0);
  }
  EXPECT_EQ(display.foreground(), 15);  // fill and border leave it alone

  const std::vector<std::uint8_t> before = display.pixels();
  display.DrawLine(362, 30, 637, 30, 14);
  display.FloodFill(635, 192, 4, 4);
  EXPECT_EQ(display.pixels(), before);
  display.FloodFill(356 - 1, 10, 9, 9);  // starts on its border colour
  EXPECT_EQ(display.pixels(), before);
}

TEST(DisplayViewport, LineCrossingAnEdgeKeepsItsInsidePart) {
  Display display = GraphicsDisplay();
  display.SetViewport(0, 0, 355, 349);
  display.DrawLine(350, 5, 360, 5, 4);
  for (int x = 350; x <= 355; ++x) EXPECT_EQ(display.Pixel(x, 5), 4);
  for (int x = 356; x <= 360; ++x) EXPECT_EQ(display.Pixel(x, 5), 0);
}

TEST(DisplayViewport, ClearScreenForms) {
  Display display = GraphicsDisplay();
  display.SetViewport(0, 0, 639, 349, 1);
  display.MoveCursor(7, 9);
  display.ClearScreen();
  EXPECT_EQ(CountColour(display, 0), 640 * 350);
  EXPECT_EQ(display.cursor_row(), 7);
  EXPECT_EQ(display.cursor_col(), 9);

  display.SetViewport(0, 0, 355, 349, 9);
  display.DrawLine(400, 0, 400, 349, 4);  // clipped: outside the viewport
  display.ResetViewport();
  display.DrawLine(400, 0, 400, 349, 4);
  display.SetViewport(0, 0, 355, 349);
  display.ClearScreen();
  EXPECT_EQ(display.Pixel(100, 100), 0);
  EXPECT_EQ(display.Pixel(400, 100), 4);  // outside: unchanged

  display.MoveCursor(3, 3);
  display.ClearScreen(ClearForm::kWholeScreen);
  EXPECT_EQ(CountColour(display, 0), 640 * 350);
  EXPECT_EQ(display.cursor_row(), 1);
  EXPECT_EQ(display.cursor_col(), 1);
  EXPECT_TRUE(display.viewport_set());
}

TEST(DisplayPalette, BackgroundChangesColourZeroEverywhere) {
  Display display = GraphicsDisplay();
  display.DrawLine(0, 0, 639, 0, 1);
  display.SetViewport(100, 100, 200, 200);
  display.SetColors(14, 1);
  display.ClearScreen();
  const Rgb blue{0, 0, 170};
  EXPECT_EQ(display.PixelRgb(150, 150), blue);  // cleared inside
  EXPECT_EQ(display.PixelRgb(500, 300), blue);  // colour 0 outside, too
  EXPECT_EQ(display.PixelRgb(5, 0), blue);      // colour 1 keeps its blue
  display.SetColors(14, 0);
  EXPECT_EQ(display.PixelRgb(500, 300), (Rgb{0, 0, 0}));
  EXPECT_EQ(display.foreground(), 14);
}

TEST(DisplayPalette, DefaultColours) {
  const std::vector<Rgb> expected = {
      {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(EgaRgb(kDefaultPalette[c]), expected[c]) << "colour " << c;
  }
}

TEST(DisplayMode, SecondSwitchChangesNothingAndRestoreClears) {
  Display display;
  EXPECT_EQ(display.mode(), DisplayMode::kText);
  display.EnterGraphicsMode();
  EXPECT_EQ(display.foreground(), 15);
  display.DrawLine(0, 0, 10, 0, 4);
  display.SetColors(2, 1);
  display.MoveCursor(5, 5);
  display.SetViewport(0, 0, 100, 100);
  display.EnterGraphicsMode();
  EXPECT_EQ(display.Pixel(5, 0), 4);
  EXPECT_EQ(display.palette()[0], 1);
  EXPECT_EQ(display.foreground(), 2);
  EXPECT_EQ(display.cursor_row(), 5);
  EXPECT_TRUE(display.viewport_set());
  display.RestoreDisplay();
  EXPECT_EQ(display.mode(), DisplayMode::kText);
  EXPECT_EQ(CountColour(display, 0), 640 * 350);
}

TEST(DisplayMode, TextScreenBeforeGraphicsKeepsItsLinesAfterRestore) {
  Display display;
  display.ClearScreen();
  display.MoveCursor(12, 21);
  display.PutLine("ABORTED");
  display.RestoreDisplay();  // the mode never changed
  EXPECT_EQ(RowText(display, 12).substr(20, 7), "ABORTED");
  EXPECT_EQ(display.Pixel(20 * 8 + 1, 11 * 14 + 4) != 0, true);
}

TEST(DisplayFloodFill, FillsAroundClosedFramesAndNotInside) {
  Display display = GraphicsDisplay();
  display.SetColors(2);
  auto box = [&](int x1, int y1, int x2, int y2) {
    display.DrawLine(x1, y1, x2, y1);
    display.DrawLine(x1, y2, x2, y2);
    display.DrawLine(x1, y1, x1, y2);
    display.DrawLine(x2, y1, x2, y2);
  };
  box(100, 100, 300, 200);
  box(400, 50, 600, 300);
  display.DrawLine(450, 100, 550, 100, 14);  // something inside a frame
  display.FloodFill(20, 20, 9, 2);
  EXPECT_EQ(display.Pixel(0, 0), 9);
  EXPECT_EQ(display.Pixel(639, 349), 9);
  EXPECT_EQ(display.Pixel(350, 150), 9);
  EXPECT_EQ(display.Pixel(200, 150), 0);
  EXPECT_EQ(display.Pixel(500, 200), 0);
  EXPECT_EQ(display.Pixel(500, 100), 14);
  const int frames = 2 * (201 + 101) - 4 + 2 * (201 + 251) - 4;
  const int insides = 199 * 99 + 199 * 249;
  EXPECT_EQ(CountColour(display, 2), frames);
  EXPECT_EQ(CountColour(display, 9), 640 * 350 - frames - insides);
}

TEST(DisplayFloodFill, DiagonalsDoNotConnectAndViewportStops) {
  Display display = GraphicsDisplay();
  // A diagonal wall is closed for a fill: only 4-neighbours connect.
  display.DrawLine(0, 10, 10, 0, 4);
  display.SetViewport(0, 0, 100, 50);
  display.FloodFill(0, 0, 9, 4);
  EXPECT_EQ(display.Pixel(0, 0), 9);
  EXPECT_EQ(display.Pixel(5, 4), 9);
  EXPECT_EQ(display.Pixel(6, 6), 0);
  display.FloodFill(50, 40, 14, 4);
  EXPECT_EQ(display.Pixel(100, 50), 14);
  EXPECT_EQ(display.Pixel(101, 50), 0);
  EXPECT_EQ(display.Pixel(100, 51), 0);
}

TEST(DisplayFloodFill, RegionAlreadyPartlyPaintedStillFillsAndEnds) {
  Display display = GraphicsDisplay();
  display.DrawLine(0, 5, 639, 5, 9);
  display.FloodFill(3, 3, 9, 2);
  EXPECT_EQ(CountColour(display, 9), 640 * 350);
}

TEST(DisplayText, LinesWrapAndTheFitRule) {
  Display display = GraphicsDisplay();
  display.MoveCursor(5, 1);
  display.PutLine(std::string(80, 'a'));
  display.PutLine("x");
  EXPECT_EQ(RowText(display, 5), std::string(80, 'a'));
  EXPECT_EQ(RowText(display, 6)[0], 'x');
  EXPECT_EQ(display.cursor_row(), 7);

  display.MoveCursor(3, 70);
  display.PutText("zz");
  display.MoveCursor(3, 75);
  display.PutText("0123456789");
  EXPECT_EQ(RowText(display, 3).substr(69, 11), "zz         ");
  EXPECT_EQ(RowText(display, 4).substr(0, 10), "0123456789");
  EXPECT_EQ(display.cursor_row(), 4);
  EXPECT_EQ(display.cursor_col(), 11);

  // Longer than a row: wraps after column 80.
  display.MoveCursor(10, 1);
  display.PutText(std::string(85, 'b'));
  EXPECT_EQ(RowText(display, 10), std::string(80, 'b'));
  EXPECT_EQ(RowText(display, 11).substr(0, 6), "bbbbb ");

  // Exactly 80: the cursor waits at column 81.
  display.MoveCursor(15, 1);
  display.PutText(std::string(80, 'c'));
  EXPECT_EQ(display.cursor_row(), 15);
  EXPECT_EQ(display.cursor_col(), 81);
  display.PutText("");
  EXPECT_EQ(display.cursor_col(), 81);
}

TEST(DisplayText, CharactersReplaceTheirWholeCell) {
  Display display = GraphicsDisplay();
  display.SetViewport(0, 0, 639, 349, 9);
  display.SetColors(14);
  display.MoveCursor(1, 1);
  display.PutText("A ");
  int yellow = 0;
  int background = 0;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      yellow += display.Pixel(x, y) == 14 ? 1 : 0;
      background += display.Pixel(x, y) == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(yellow, 0);
  EXPECT_EQ(yellow + background, 8 * 14);
  for (int y = 0; y < 14; ++y) {
    for (int x = 8; x < 16; ++x) EXPECT_EQ(display.Pixel(x, y), 0);
  }
  EXPECT_EQ(display.Pixel(16, 0), 9);
}

TEST(DisplayText, LineEndOnRow24ScrollsRowsOneTo24Only) {
  Display display = GraphicsDisplay();
  for (int row = 1; row <= 25; ++row) {
    display.MoveCursor(row, 1);
    display.PutText("row" + std::to_string(row));
  }
  display.MoveCursor(24, 1);
  display.PutLine("last");
  EXPECT_EQ(RowText(display, 1).substr(0, 4), "row2");
  EXPECT_EQ(RowText(display, 23).substr(0, 5), "last4");
  EXPECT_EQ(RowText(display, 24), std::string(80, ' '));
  EXPECT_EQ(RowText(display, 25).substr(0, 5), "row25");
  EXPECT_EQ(display.cursor_row(), 24);
  EXPECT_EQ(display.cursor_col(), 1);

  display.MoveCursor(25, 1);
  display.PutText("stays");
  EXPECT_EQ(display.cursor_row(), 25);
  display.PutLine("");  // a line end on row 25 scrolls too
  EXPECT_EQ(display.cursor_row(), 24);
  EXPECT_EQ(RowText(display, 25).substr(0, 5), "stays");
}

TEST(DisplayText, TabToAndNumbers) {
  Display display = GraphicsDisplay();
  display.SetViewport(0, 0, 639, 349, 9);
  display.MoveCursor(2, 1);
  display.TabTo(21);
  EXPECT_EQ(display.cursor_col(), 21);
  EXPECT_EQ(display.Pixel(0, 14), 0);  // the spaces erased their cells
  EXPECT_EQ(display.Pixel(159, 27), 0);
  EXPECT_EQ(display.Pixel(160, 14), 9);  // column 21 untouched

  display.MoveCursor(4, 10);
  display.TabTo(3);
  EXPECT_EQ(display.cursor_row(), 5);
  EXPECT_EQ(display.cursor_col(), 3);
  display.TabTo(3);  // already there: nothing written
  EXPECT_EQ(display.cursor_col(), 3);
  display.TabTo(83);  // folds into the row: column 3, where it is
  EXPECT_EQ(display.cursor_row(), 5);
  EXPECT_EQ(display.cursor_col(), 3);
  display.TabTo(0);
  EXPECT_EQ(display.cursor_row(), 6);
  EXPECT_EQ(display.cursor_col(), 1);

  display.MoveCursor(8, 1);
  display.PutNumber(10);
  EXPECT_EQ(RowText(display, 8).substr(0, 4), " 10 ");
  EXPECT_EQ(display.cursor_row(), 9);
  display.PutNumber(-3);
  EXPECT_EQ(RowText(display, 9).substr(0, 3), "-3 ");
}

TEST(DisplayText, UpArrowGlyph) {
  Display display = GraphicsDisplay();
  display.PutText("\x18");
  EXPECT_EQ(CellCode(display, 1, 1), 24);
  EXPECT_NE(CellCode(display, 1, 1), ' ');
}

}  // namespace
}  // namespace chirovista
