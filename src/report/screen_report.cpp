#include "report/screen_report.h"

namespace chirovista {

void ShowScreenReport(Platform& /*platform*/, const PalmReading& /*reading*/) {}

}  // namespace chirovista
