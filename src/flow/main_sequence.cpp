// The main sequence and the two failure screens that belong to it.
#include "main_sequence.h"

#include <string>

#include "help_pages.h"
#include "menus/menu_catalogue.h"
#include "menus/option_menu.h"
#include "picture/hand_picture.h"
#include "picture/palm_figures.h"
#include "platform/devices/keys.h"
#include "platform/devices/run_control.h"
#include "reading/endings.h"
#include "report/printer_report.h"
#include "report/screen_report.h"
#include "screen/placement.h"
#include "title_screen.h"

namespace chirovista {
namespace {

const std::string kEnterKey(1, kEnter);
const std::string kEscKey(1, kEsc);

bool IsKey(const std::string& key, char upper) {
  return key.size() == 1 &&
         (key[0] == upper || key[0] == static_cast<char>(upper + 'a' - 'A'));
}

[[noreturn]] void GraphicsFailureScreen(Platform& platform) {
  platform.ClearScreen();
  PutLineAt(platform, 12, 21, "You need an EGA monitor to run this!");
  PutLineAt(platform, 13, 36, "ABORTED");
  platform.MoveCursor(1, 1);
  EndProgram();
}

void StartUp(Platform& platform) {
  if (!platform.SetGraphicsMode()) GraphicsFailureScreen(platform);
  platform.SetTextGrid(80, 25);
  platform.SetColors(1, 0);
  platform.ClearScreen();
  ShowTitleScreen(platform);
  platform.SetColors(15);
  PutLineAt(platform, 18, 23, "<I> FOR INFO.... <ENTER> TO CONTINUE");
  platform.MoveCursor(1, 1);
}

void InfoPrompt(Platform& platform) {
  for (;;) {
    const std::string key = platform.WaitKey();
    if (IsKey(key, kInfoKey)) {
      ShowHelpPages(platform);
      platform.ClearScreen();
      return;
    }
    if (key == kEscKey) QuitProgram(platform);
    if (key == kEnterKey) return;
  }
}

void PrepareReadingScreen(Platform& platform) {
  platform.SetViewport(0, 0, 639, 349, 1);
  platform.SetColors(1);
  platform.ClearScreen();
  PrepareHandPanel(platform);
}

void RunAgainPrompt(Platform& platform) {
  platform.SetColors(14);
  platform.ClearScreen();
  PutLineAt(platform, 10, 33, "RUN IT AGAIN?!");
  PutLineAt(platform, 12, 37, "(Y/N)");
  for (;;) {
    const std::string key = platform.WaitKey();
    if (IsKey(key, kYesKey)) RunAgain();
    if (IsKey(key, kNoKey)) QuitProgram(platform);
  }
}

void PrinterNotReadyScreen(Platform& platform) {
  platform.SetColors(14);
  platform.ClearScreen();
  platform.Tone(600, 1);
  PutLineAt(platform, 10, 31, "PRINTER NOT READY");
  PutLineAt(platform, 11, 28, "CORRECT AND HIT ANY KEY");
  PutLineAt(platform, 13, 33, "<Esc>  TO QUIT");
  if (platform.WaitKey() == kEscKey) QuitProgram(platform);
}

[[noreturn]] void PrinterPath(Platform& platform, const PalmReading& reading) {
  // The printer trap covers the readiness test's empty line alone.
  for (;;) {
    try {
      platform.PrinterLine("");
      break;
    } catch (const PrinterError&) {
      PrinterNotReadyScreen(platform);
    }
  }
  PrintReport(platform, reading);
  platform.AnnouncePrintout();
  RunAgainPrompt(platform);
  EndProgram();  // not reached: the prompt ends or restarts the run
}

// The two forms of the output choice: before the screen report, and after
// it, when only the printer is left.
struct OutputChoiceForm {
  int title_col;
  const char* title;
  int keys_col;
  const char* keys;
  bool offers_screen;
};

constexpr OutputChoiceForm kFullChoice{24, "PRINT TO SCREEN OR PRINTER  (S/P)",
                                       29, "ENTER  <S> or <P> or <R>", true};
constexpr OutputChoiceForm kPrinterOnlyChoice{30, "PRINT TO PRINTER  (P)", 31,
                                              "ENTER  or <P> or <R>", false};

[[noreturn]] void OutputChoice(Platform& platform, const PalmReading& reading,
                               const OutputChoiceForm& form) {
  DrawDoubleFrame(platform, 8, 21, 16, 60);
  PutLineAt(platform, 10, form.title_col, form.title);
  PutLineAt(platform, 11, 34, "Run again  (R)");
  platform.SetColors(15);
  PutLineAt(platform, 13, form.keys_col, form.keys);
  PutLineAt(platform, 14, 33, " <Esc>  to QUIT ");
  for (;;) {
    const std::string key = platform.PollKey();
    if (key == kEscKey) QuitProgram(platform);
    if (IsKey(key, kPrinterKey)) PrinterPath(platform, reading);
    if (IsKey(key, kRunAgainKey)) RunAgain();
    if (form.offers_screen && IsKey(key, kScreenKey)) {
      ShowScreenReport(platform, reading);
      platform.SetColors(14, 1);
      platform.ClearScreen();
      OutputChoice(platform, reading, kPrinterOnlyChoice);
    }
  }
}

std::string FatalMessage(const PrinterError& error) {
  return std::string(PrinterErrorMessage(error.kind)) +
         " in printer output after byte " + std::to_string(error.bytes_sent);
}

// Written from the text cursor after a device failure outside the traps.
void FatalReport(Platform& platform, const std::string& message) {
  platform.SetColors(15);
  platform.PutLine("");
  platform.PutLine(message);
  platform.PutLine("");
  platform.PutLine("Hit any key to return to system");
  platform.DiscardKeys();
  platform.WaitKey();
}

}  // namespace

void MainSequence(Platform& platform, PalmReading& reading,
                  const RunObserver& observer) {
  StartUp(platform);
  InfoPrompt(platform);
  PrepareReadingScreen(platform);
  for (const PalmLine line : kReadingOrder) {
    HighlightLine(platform, line);
    RunOptionMenu(platform, MenuFor(line), reading[line]);
    RestoreLine(platform, line);
    if (observer.after_line_step) {
      observer.after_line_step(line, reading, platform.display());
    }
  }
  platform.SetViewport(0, 0, 639, 349, 1);
  platform.SetColors(14);
  OutputChoice(platform, reading, kFullChoice);
}

ProgramEnd RunProgram(Platform& platform, const RunObserver& observer) {
  for (;;) {
    ProgramEnd outcome;
    try {
      try {
        PalmReading reading;  // a new run starts blank
        MainSequence(platform, reading, observer);
      } catch (const PrinterError& error) {
        outcome = {kExitFatal, FatalMessage(error)};
        try {
          FatalReport(platform, outcome.message);
        } catch (const ProgramEnd& end) {
          // A key script used up at the report's "hit any key" ends the run
          // as the key would have: with the report's outcome.
          if (end.status != kExitScriptUsedUp) throw;
        }
      }
    } catch (const RunRestart&) {
      platform.CloseDevices();
      platform.ResetViewport();
      continue;
    } catch (const ProgramEnd& end) {
      outcome = end;
    }
    const int status = platform.FinishProgram(outcome.status);
    // A signal that cut the wait for printouts short ends the run, and its
    // line is the one said.
    if (status > kExitScriptUsedUp && status != outcome.status) {
      outcome = EndBySignal(status - 128);
    }
    outcome.status = status;
    return outcome;
  }
}

}  // namespace chirovista
