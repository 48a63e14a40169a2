#include "picture/palm_figures.h"

namespace chirovista {

void HighlightLine(Platform& /*platform*/, PalmLine /*line*/) {}
void RestoreLine(Platform& /*platform*/, PalmLine /*line*/) {}

}  // namespace chirovista
