// What each line step draws on the hand before and after its menu.
#include "picture/palm_figures.h"

#include "picture/figure_tables.h"
#include "picture/hand_picture.h"
#include "screen/placement.h"

namespace chirovista {
namespace {

void PutLabel(Platform& platform, const PanelLabel& label) {
  PutLineAt(platform, label.row, label.col, label.text);
}

void Draw(Platform& platform, int colour, std::span<const Segment> figure) {
  platform.SetColors(colour);
  DrawSegments(platform, figure);
}

// The money and travel highlights leave labels in the panel, so their
// restores fill it again and draw what stands on the hand by then.
void RebuildHand(Platform& platform) {
  PrepareHandPanel(platform);
  platform.SetColors(kNormalColour);
  DrawSegments(platform, kLifeLineFigure);
  DrawSegments(platform, kHeadLineFigure);
  DrawSegments(platform, kHeartLineFigure);
  DrawSegments(platform, kMoneyLinesPlainFigure);
}

std::span<const Segment> PlainFigure(PalmLine line) {
  switch (line) {
    case PalmLine::kLife:
      return kLifeLineFigure;
    case PalmLine::kHead:
      return kHeadLineFigure;
    case PalmLine::kHeart:
      return kHeartLineFigure;
    case PalmLine::kMarriage:
      return kMarriageLineFigure;
    case PalmLine::kFame:
      return kFameLineFigure;
    default:
      return {};
  }
}

}  // namespace

void HighlightLine(Platform& platform, PalmLine line) {
  switch (line) {
    case PalmLine::kMoney:
      Draw(platform, kHighlightColour, kMoneyLinesFigure);
      for (const PanelLabel& label : kMoneyLabels) PutLabel(platform, label);
      return;
    case PalmLine::kTravelAndBracelets:
      Draw(platform, kHighlightColour, kTravelLinesFigure);
      DrawSegments(platform, kBraceletsFigure);
      PutLabel(platform, kBraceletsLabel);
      return;
    case PalmLine::kHealth:
      Draw(platform, kHighlightColour, kHealthLineFigure);
      Draw(platform, kLifeBesideHealthColour, kLifeLineFigure);
      return;
    default:
      Draw(platform, kHighlightColour, PlainFigure(line));
      return;
  }
}

void RestoreLine(Platform& platform, PalmLine line) {
  switch (line) {
    case PalmLine::kMoney:
      platform.SetColors(kNormalColour);
      RebuildHand(platform);
      return;
    case PalmLine::kTravelAndBracelets:
      // The marriage line is not drawn again: from here on it is gone.
      RebuildHand(platform);
      DrawSegments(platform, kBraceletsFigure);
      DrawSegments(platform, kTravelLinesFigure);
      return;
    case PalmLine::kHealth:
      Draw(platform, kNormalColour, kHealthLineFigure);
      DrawSegments(platform, kLifeLineFigure);
      return;
    default:
      Draw(platform, kNormalColour, PlainFigure(line));
      return;
  }
}

}  // namespace chirovista
