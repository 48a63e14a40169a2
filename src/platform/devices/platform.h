// The display and device services as the program sees them. The program's
// own code talks to nothing else. Every call is complete when it returns;
// key reads pump the backend, and waits become idle points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/backend.h"
#include "platform/devices/date.h"
#include "platform/devices/interrupt.h"
#include "platform/devices/key_script.h"
#include "platform/devices/keys.h"
#include "platform/devices/printer.h"
#include "platform/devices/script_player.h"
#include "platform/devices/trace.h"
#include "platform/ega/display.h"

namespace chirovista {

inline constexpr std::int64_t kToneTickUs = 56'650;  // one PC clock tick

struct PlatformConfig {
  bool no_ega = false;                        // the graphics switch fails
  std::optional<CalendarDate> date;           // instead of the local date
  KeyScript script;                           // typed at idle points
  TraceSink* trace = nullptr;                 // not owned; may be null
  std::int64_t typing_interval_us = 200'000;  // a person's pace per stroke
  // Raised when the program is asked to stop; not owned; may be null.
  const Interrupt* interrupt = nullptr;
  // Where printouts go, for the line after each printed report.
  std::string printer_description;
};

class Platform {
 public:
  Platform(Backend& backend, PrinterTarget& printer_target,
           PlatformConfig config);
  // The printer channel keeps a pointer back to its platform.
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Display services.
  // False when the display cannot provide the mode; nothing changes then.
  bool SetGraphicsMode();
  void SetTextGrid(int columns, int rows);
  void SetColors(int foreground, std::optional<int> background = {});
  void ClearScreen(ClearForm form = ClearForm::kViewport);
  void SetViewport(int x1, int y1, int x2, int y2, std::optional<int> fill = {},
                   std::optional<int> border = {});
  void ResetViewport();
  void DrawLine(int x1, int y1, int x2, int y2, std::optional<int> colour = {});
  void FloodFill(int x, int y, std::optional<int> paint = {},
                 std::optional<int> border = {});
  void MoveCursor(int row, int col);
  void PutText(std::string_view text);
  void PutLine(std::string_view text);
  void TabTo(int column);
  void PutNumber(long number);
  void RestoreDisplay();

  // Device services.
  // An empty text, one character, or code 0 and the scan code. Never waits.
  std::string PollKey();
  // One character; waits. An extended key gives code 0 alone.
  std::string WaitKey();
  // Throws away every key typed so far.
  void DiscardKeys();
  // Returns at once; waits first for a tone still sounding.
  void Tone(int freq_hz, int ticks);
  // A short pause of the program's own (not an idle point).
  void Pause(std::int64_t duration_us);
  // Printer operations; they throw PrinterError.
  void PrinterText(std::string_view text);
  void PrinterLine(std::string_view text);
  void PrinterTabTo(int column);
  void PrinterPutNumber(long number);
  std::string TodayString() const;
  // Silences the tone and closes the printer channel.
  void CloseDevices();
  // Ends the job of a finished printout and tells the user where it went,
  // or that it failed.
  void AnnouncePrintout();
  // The end of the program: devices closed, the last trace screen, the
  // display restored, printouts still on their way waited for, the exit
  // logged. Returns the exit status: 1 instead of 0 when a printout was not
  // delivered, a signal's status when one cut the wait short.
  int FinishProgram(int status);

  const Display& display() const { return display_; }

 private:
  void Busy() { empty_polls_ = 0; }
  // Ends the run when a signal asked for it.
  void CheckInterrupt() const;
  void Idle();
  // Logs the keys that came into the buffer since the last call, whoever
  // typed them: a script, a person, the page.
  void LogArrivals();
  // Before a key is taken: a key typed ahead is read without an idle
  // point, so the screen it answers is told here.
  void BeforeKeyRead();

  Backend& backend_;
  PlatformConfig config_;
  Display display_;
  KeyBuffer keys_;
  SimulatedPrinter printer_;
  PrinterChannel channel_;
  std::string graphics_reason_;
  bool graphics_entered_ = false;
  ScriptPlayer script_;
  RunTrace trace_;
  int empty_polls_ = 0;
  std::uint64_t logged_keys_ = 0;  // KeyBuffer::pushed() when last logged
  bool printout_failed_ = false;
  std::int64_t tone_end_us_ = 0;
};

}  // namespace chirovista
