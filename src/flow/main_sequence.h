// One run of the program: start-up, the title and its prompt, the eight line
// steps, the output choices, the printer test and the run-again prompt.
#pragma once

#include <array>
#include <functional>

#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "reading/palm_reading.h"

namespace chirovista {

// The letters the prompts take (either case), declared once: the flow reads
// them, and an edition without a keyboard offers them as keys.
inline constexpr char kInfoKey = 'I';
inline constexpr char kScreenKey = 'S';
inline constexpr char kPrinterKey = 'P';
inline constexpr char kRunAgainKey = 'R';
inline constexpr char kYesKey = 'Y';
inline constexpr char kNoKey = 'N';
inline constexpr std::array<char, 6> kPromptKeys{
    kInfoKey, kScreenKey, kPrinterKey, kRunAgainKey, kYesKey, kNoKey};

// Lets tests watch a run from outside; the program itself passes none.
struct RunObserver {
  // After each line step's RestoreLine.
  std::function<void(PalmLine, const PalmReading&, const Display&)>
      after_line_step;
};

// Never returns normally: the run ends or restarts by throwing ProgramEnd or
// RunRestart, and a printer failure outside its trap throws PrinterError.
[[noreturn]] void MainSequence(Platform& platform, PalmReading& reading,
                               const RunObserver& observer = {});

// Runs the program until it ends and returns how it ended (the exit status
// and a note for the user, if any): every restart, ending and fatal report
// is handled here.
ProgramEnd RunProgram(Platform& platform, const RunObserver& observer = {});

}  // namespace chirovista
