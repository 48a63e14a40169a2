// One run of the program: start-up, the title and its prompt, the eight line
// steps, the output choices, the printer test and the run-again prompt.
#pragma once

#include "flow/palm_reading.h"
#include "platform/platform.h"

namespace chirovista {

// Never returns normally: the run ends or restarts by throwing ProgramEnd or
// RunRestart, and a printer failure outside its trap throws PrinterError.
[[noreturn]] void MainSequence(Platform& platform, PalmReading& reading);

// Runs the program until it ends and returns its exit status: every
// restart, ending and fatal report is handled here.
int RunProgram(Platform& platform);

}  // namespace chirovista
