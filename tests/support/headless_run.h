// Runs the whole program headless, in process, and keeps what it showed,
// logged and printed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/teller.h"
#include "platform/devices/date.h"
#include "platform/devices/platform.h"
#include "platform/devices/trace.h"
#include "platform/ega/display.h"
#include "platform/headless/headless_backend.h"
#include "platform/printers/printer_targets.h"
#include "reading/palm_reading.h"

namespace chirovista::testing {

// The screen at one idle point (or the end of the run).
struct Snapshot {
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 16> palette{};
  std::string text;  // 25 lines of 80 characters, UTF-8

  int Pixel(int x, int y) const { return pixels[y * Display::kWidth + x]; }
  // Row r (1-25) of the text, without its line end.
  std::string Row(int r) const;
  // Columns first..last (1-based) of row r.
  std::string Cells(int r, int first, int last) const;
};

Snapshot Snap(const Display& display);

class MemoryTrace : public TraceSink {
 public:
  void Screen(int n, const Display& display) override;
  void Event(std::string_view line) override { events.emplace_back(line); }

  std::vector<Snapshot> screens;
  std::vector<std::string> events;
};

struct RunSetup {
  bool no_ega = false;
  std::optional<CalendarDate> date = CalendarDate{1991, 3, 7};
  // The printer's target instead of memory; `printed` stays empty then.
  PrinterTarget* target = nullptr;
  // Told by a teller, as an edition's listener is.
  Listener* listener = nullptr;
};

// Takes bytes until `fail_at` have gone, then fails with `kind`: every
// time, or only once when `once` (the printer is put right after it).
class FailingTarget : public PrinterTarget {
 public:
  FailingTarget(PrinterErrorKind kind, std::int64_t fail_at, bool once = false)
      : kind_(kind), fail_at_(fail_at), once_(once) {}
  void Open() override {}
  void Write(std::span<const std::uint8_t> bytes) override;
  void Close() override {}
  std::string data;

 private:
  PrinterErrorKind kind_;
  std::int64_t fail_at_;
  bool once_;
};

struct RunResult {
  int status = -1;
  std::vector<Snapshot> screens;  // screens[i] is idle point i + 1
  std::vector<std::string> events;
  std::string printed;
  int printer_opens = 0;
  // After each line step, in order (over all runs of a RunAgain script).
  std::vector<PalmLine> steps;
  std::vector<PalmReading> readings;
  std::vector<Snapshot> pictures;

  const Snapshot& last() const { return screens.back(); }
  // Number of events equal to `line`.
  int Count(std::string_view line) const;

  // The screen at the idle point that follows the `nth` typing (from 1) of
  // `key`, in script notation ("a", "{Enter}"). A blank screen, and a test
  // failure, when there is none.
  const Snapshot& After(std::string_view key, int nth = 1) const;
  // The `nth` screen (from 1) whose text holds `text`; a blank screen, and
  // a test failure, when there is none.
  const Snapshot& Showing(std::string_view text, int nth = 1) const;
  // Every screen whose text holds `text`.
  std::vector<const Snapshot*> AllShowing(std::string_view text) const;
};

// A platform over the headless backend for calling one operation directly.
struct DirectPlatform {
  explicit DirectPlatform(std::string_view script);
  HeadlessBackend backend;
  MemoryTarget target;
  MemoryTrace trace;
  Platform platform;
};

RunResult RunHeadless(std::string_view script, const RunSetup& setup = {});

// The keys that pass the eight menus (each a 0).
inline constexpr std::string_view kPassMenus = "00000000";

}  // namespace chirovista::testing
