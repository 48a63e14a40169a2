// A straight segment of a figure, in screen pixels, drawn from its first
// point to its second, both included.
#pragma once

#include <span>

#include "platform/devices/platform.h"

namespace chirovista {

struct Segment {
  int x1, y1, x2, y2;
};

// Text placed in the panel as part of a figure, at (row, col).
struct PanelLabel {
  int row, col;
  const char* text;
};

// Each segment with DrawLine in the current foreground colour, in order.
void DrawSegments(Platform& platform, std::span<const Segment> segments);

}  // namespace chirovista
