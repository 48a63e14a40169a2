// The hand panel: the filled, clipped left of the reading screen.
#include "picture/hand_picture.h"

#include "picture/hand_outline.h"

namespace chirovista {

void DrawSegments(Platform& platform, std::span<const Segment> segments) {
  for (const Segment& s : segments) platform.DrawLine(s.x1, s.y1, s.x2, s.y2);
}

void PrepareHandPanel(Platform& platform) {
  platform.SetViewport(0, 0, kPanelRight, 349, kPanelFill, kPanelBorder);
  platform.SetColors(kOutlineColour);
  DrawSegments(platform, kHandOutline);
  for (const Segment& s : kPanelFrame) {
    platform.DrawLine(s.x1, s.y1, s.x2, s.y2, kFrameColour);
  }
}

}  // namespace chirovista
