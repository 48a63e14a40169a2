#include "report/printer_report.h"

namespace chirovista {

void PrintReport(Platform& /*platform*/, const PalmReading& /*reading*/) {}

}  // namespace chirovista
