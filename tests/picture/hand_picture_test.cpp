// The hand and its palm lines through the eight line steps.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <utility>
#include <vector>

#include "menus/menu_catalogue.h"
#include "picture/figure_tables.h"
#include "picture/hand_outline.h"
#include "platform/ega/display.h"
#include "support/headless_run.h"

namespace chirovista::testing {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels a figure covers, by the screen model's own line rule.
Pixels Covered(std::span<const Segment> figure) {
  Display display;
  display.EnterGraphicsMode();
  for (const Segment& s : figure) display.DrawLine(s.x1, s.y1, s.x2, s.y2, 15);
  Pixels pixels;
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      if (display.Pixel(x, y) != 0) pixels.insert({x, y});
    }
  }
  return pixels;
}

// How many of `pixels` (not in `except`) do not have `colour`.
int Off(const Snapshot& s, const Pixels& pixels, int colour,
        const Pixels& except = {}) {
  int off = 0;
  for (const auto& [x, y] : pixels) {
    if (!except.contains({x, y}) && s.Pixel(x, y) != colour) ++off;
  }
  return off;
}

Pixels Union(std::initializer_list<Pixels> sets) {
  Pixels all;
  for (const Pixels& s : sets) all.insert(s.begin(), s.end());
  return all;
}

const Pixels& Life() {
  static const Pixels p = Covered(kLifeLineFigure);
  return p;
}
const Pixels& Head() {
  static const Pixels p = Covered(kHeadLineFigure);
  return p;
}
const Pixels& Heart() {
  static const Pixels p = Covered(kHeartLineFigure);
  return p;
}
const Pixels& Money() {
  static const Pixels p = Covered(kMoneyLinesFigure);
  return p;
}
const Pixels& MoneyPlain() {
  static const Pixels p = Covered(kMoneyLinesPlainFigure);
  return p;
}
const Pixels& Marriage() {
  static const Pixels p = Covered(kMarriageLineFigure);
  return p;
}
const Pixels& Travel() {
  static const Pixels p = Covered(kTravelLinesFigure);
  return p;
}
const Pixels& Bracelets() {
  static const Pixels p = Covered(kBraceletsFigure);
  return p;
}
const Pixels& Fame() {
  static const Pixels p = Covered(kFameLineFigure);
  return p;
}
const Pixels& Health() {
  static const Pixels p = Covered(kHealthLineFigure);
  return p;
}

// All eight menus left at once.
const RunResult& PassAll() {
  static const RunResult run = RunHeadless("{Enter} 0 0 0 0 0 0 0 0");
  return run;
}

// The screen of the line's menu, found by its title.
const Snapshot& MenuOf(const RunResult& run, PalmLine line) {
  return run.Showing(MenuFor(line).title);
}

TEST(HandPicture, PanelFrameBorderAndOutline) {
  const Snapshot& s = MenuOf(PassAll(), PalmLine::kLife);
  for (int y = 0; y < 350; ++y) {
    ASSERT_EQ(s.Pixel(356, y), 1) << y;
    ASSERT_EQ(s.Pixel(355, y), 14) << y;
    ASSERT_EQ(s.Pixel(0, y), 14) << y;
  }
  for (int x = 0; x <= 355; ++x) {
    ASSERT_EQ(s.Pixel(x, 0), 14);
    ASSERT_EQ(s.Pixel(x, 349), 14);
  }
  const Pixels outline = Covered(kHandOutline);
  EXPECT_EQ(Off(s, outline, 15, Life()), 0);
  EXPECT_EQ(s.Pixel(60, 60), 9);  // the panel's field
  EXPECT_EQ(s.Pixel(200, 200), 9);
}

TEST(HandPicture, EachMenuShowsItsLineGreenAndTheEarlierLinesWhite) {
  const RunResult& run = PassAll();
  struct Step {
    Pixels highlighted;
    Pixels earlier;  // white, except where the highlight lies over them
  };
  const std::vector<Step> steps = {
      {Life(), {}},
      {Head(), Life()},
      {Heart(), Union({Life(), Head()})},
      {Money(), Union({Life(), Head(), Heart()})},
      {Marriage(), Union({Life(), Head(), Heart(), MoneyPlain()})},
      {Union({Travel(), Bracelets()}),
       Union({Life(), Head(), Heart(), MoneyPlain(), Marriage()})},
      {Fame(),
       Union({Life(), Head(), Heart(), MoneyPlain(), Bracelets(), Travel()})},
      {Health(),
       Union({Head(), Heart(), MoneyPlain(), Bracelets(), Travel(), Fame()})},
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Snapshot& s = MenuOf(run, kReadingOrder[k]);
    const Pixels& lit = steps[k].highlighted;
    const Pixels except = k == 7 ? Union({lit, Life()}) : lit;
    EXPECT_EQ(Off(s, lit, 2), 0) << "menu " << k;
    EXPECT_EQ(Off(s, steps[k].earlier, 15, except), 0) << "menu " << k;
  }
  // In the health menu the life line beside it is yellow.
  EXPECT_EQ(Off(MenuOf(run, PalmLine::kHealth), Life(), 14, Health()), 0);
}

TEST(HandPicture, MoneyLabelsDuringTheMenuAndGoneAfter) {
  const RunResult& run = PassAll();
  const Snapshot& during = MenuOf(run, PalmLine::kMoney);
  EXPECT_EQ(during.Cells(11, 18, 20), "(A)");
  EXPECT_EQ(during.Cells(11, 26, 28), "(B)");
  EXPECT_EQ(during.Cells(12, 33, 35), "(C)");
  EXPECT_EQ(during.Cells(12, 39, 41), "(D)");
  EXPECT_EQ(during.Pixel(295, 162), 2);  // line C's upper end

  const Snapshot& after = run.pictures[3];
  for (int col = 18; col <= 20; ++col)
    EXPECT_NE(after.Cells(11, col, col), "(");
  EXPECT_EQ(after.Cells(11, 18, 20), "███");
  EXPECT_EQ(after.Pixel(275, 157), 15);  // line C starts here now
  EXPECT_EQ(after.Pixel(295, 162), 9);
  EXPECT_EQ(Off(after, MoneyPlain(), 15), 0);
}

TEST(HandPicture, TravelLabelThenTheMarriageLineIsGoneForGood) {
  const RunResult& run = PassAll();
  const Snapshot& during = MenuOf(run, PalmLine::kTravelAndBracelets);
  EXPECT_EQ(during.Cells(23, 22, 32), "↑ BRACELETS");
  // Over the wrist line the bracelet stops at 285; the wrist goes on white.
  for (int x = 286; x <= 298; ++x) EXPECT_EQ(during.Pixel(x, 293), 15) << x;
  EXPECT_EQ(Off(during, Marriage(), 15), 0);

  const Snapshot& after = run.pictures[5];
  EXPECT_EQ(after.Cells(23, 22, 32), "███████████");
  for (int x = 304; x <= 329; ++x) EXPECT_EQ(after.Pixel(x, 175), 9) << x;
  const Snapshot& end = run.pictures[7];
  for (int x = 304; x <= 329; ++x) EXPECT_EQ(end.Pixel(x, 175), 9) << x;
  // After the eighth menu seven lines stand in white.
  EXPECT_EQ(Off(end,
                Union({Life(), Head(), Heart(), MoneyPlain(), Travel(),
                       Bracelets(), Fame(), Health()}),
                15),
            0);
}

TEST(HandPicture, NothingIsDrawnIntoTheMenuPanel) {
  const RunResult& run = PassAll();
  for (const PalmLine k : kReadingOrder) {
    const Snapshot& s = MenuOf(run, k);
    // Between the panel's border and the menu's first column all is clear,
    // and no pixel right of the panel has a picture colour.
    for (int y = 0; y < 350; ++y) {
      for (int x = 357; x < 368; ++x)
        ASSERT_EQ(s.Pixel(x, y), 0) << static_cast<int>(k);
      for (int x = 357; x < 640; ++x)
        ASSERT_NE(s.Pixel(x, y), 9) << static_cast<int>(k);
    }
  }
}

TEST(PictureTables, EverySegmentLiesInsideThePanel) {
  const std::vector<std::span<const Segment>> figures = {
      kHandOutline,           kPanelFrame,         kLifeLineFigure,
      kHeadLineFigure,        kHeartLineFigure,    kMoneyLinesFigure,
      kMoneyLinesPlainFigure, kMarriageLineFigure, kTravelLinesFigure,
      kBraceletsFigure,       kFameLineFigure,     kHealthLineFigure};
  for (const auto& figure : figures) {
    for (const Segment& s : figure) {
      for (int x : {s.x1, s.x2}) EXPECT_TRUE(x >= 0 && x <= kPanelRight) << x;
      for (int y : {s.y1, s.y2}) EXPECT_TRUE(y >= 0 && y <= 349) << y;
    }
  }
  // Labels are text inside the panel's columns 1 to 44.
  for (const PanelLabel& label : kMoneyLabels) {
    EXPECT_LE(label.col + 2, 44);
  }
  EXPECT_EQ(std::string(kBraceletsLabel.text).size(), 11u);
}

}  // namespace
}  // namespace chirovista::testing
