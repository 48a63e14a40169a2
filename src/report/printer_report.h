// The analysis on paper: a name line, a dated title, the sections, and
// numbered 66-line pages made of line ends alone.
#pragma once

#include "platform/devices/platform.h"
#include "reading/palm_reading.h"

namespace chirovista {

// Shows the ready screen; Enter prints, Esc ends the program. A printer
// failure here is not trapped: PrinterError goes up to the fatal report.
void PrintReport(Platform& platform, const PalmReading& reading);

// Everything after Enter at the ready screen: the progress lines on the
// screen and the whole printout.
void SendPrintout(Platform& platform, const PalmReading& reading);

}  // namespace chirovista
