#include "support/headless_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <variant>

#include "flow/main_sequence.h"
#include "menus/menu_pictures.h"
#include "platform/devices/key_script.h"
#include "platform/devices/platform.h"
#include "platform/ega/screen_text.h"
#include "platform/headless/headless_backend.h"
#include "platform/printers/printer_targets.h"

namespace chirovista::testing {
namespace {

// Byte offset of the start of a character index in a UTF-8 line.
std::size_t Utf8Offset(const std::string& line, int index) {
  std::size_t i = 0;
  for (int n = 0; n < index && i < line.size(); ++n) {
    ++i;
    while (i < line.size() &&
           (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
      ++i;
  }
  return i;
}

}  // namespace

std::string Snapshot::Row(int r) const {
  std::size_t start = 0;
  for (int i = 1; i < r; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

std::string Snapshot::Cells(int r, int first, int last) const {
  const std::string line = Row(r);
  const std::size_t begin = Utf8Offset(line, first - 1);
  const std::size_t end = Utf8Offset(line, last);
  return line.substr(begin, end - begin);
}

Snapshot Snap(const Display& display) {
  return {display.pixels(), display.palette(), ScreenText(display)};
}

void MemoryTrace::Screen(int /*n*/, const Display& display) {
  screens.push_back(Snap(display));
}

void FailingTarget::Write(std::span<const std::uint8_t> bytes) {
  const auto room = static_cast<std::size_t>(std::max<std::int64_t>(
      0, fail_at_ - static_cast<std::int64_t>(data.size())));
  data.append(bytes.begin(), bytes.begin() + std::min(room, bytes.size()));
  if (room < bytes.size()) {
    if (once_) fail_at_ = INT64_MAX;
    throw PrinterError{kind_, static_cast<std::int64_t>(room)};
  }
}

namespace {

const Snapshot& Blank() {
  static const Snapshot blank{
      std::vector<std::uint8_t>(
          static_cast<std::size_t>(Display::kWidth) * Display::kHeight, 0),
      {},
      [] {
        std::string text;
        for (int r = 0; r < Display::kRows; ++r) {
          text += std::string(Display::kColumns, ' ') + "\n";
        }
        return text;
      }()};
  return blank;
}

}  // namespace

const Snapshot& RunResult::After(std::string_view key, int nth) const {
  const std::string typed = "key " + std::string(key);
  int seen = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i] != typed || ++seen < nth) continue;
    for (std::size_t j = i + 1; j < events.size(); ++j) {
      if (events[j].rfind("idle ", 0) != 0) continue;
      const auto n = static_cast<std::size_t>(std::stoul(events[j].substr(5)));
      if (n >= 1 && n <= screens.size()) return screens[n - 1];
    }
    // Typed last: the screen at the end of the run.
    if (!screens.empty()) return screens.back();
  }
  ADD_FAILURE() << "no screen after " << key << " number " << nth;
  return Blank();
}

const Snapshot& RunResult::Showing(std::string_view text, int nth) const {
  int seen = 0;
  for (const Snapshot& screen : screens) {
    if (screen.text.find(text) != std::string::npos && ++seen == nth) {
      return screen;
    }
  }
  ADD_FAILURE() << "no screen number " << nth << " shows " << text;
  return Blank();
}

std::vector<const Snapshot*> RunResult::AllShowing(
    std::string_view text) const {
  std::vector<const Snapshot*> found;
  for (const Snapshot& screen : screens) {
    if (screen.text.find(text) != std::string::npos) found.push_back(&screen);
  }
  return found;
}

int RunResult::Count(std::string_view line) const {
  int n = 0;
  for (const std::string& e : events) n += e == line ? 1 : 0;
  return n;
}

namespace {

PlatformConfig ConfigFor(std::string_view script, TraceSink* trace) {
  PlatformConfig config;
  config.date = CalendarDate{1991, 3, 7};
  config.trace = trace;
  auto parsed = ParseKeyScript(script);
  if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
    ADD_FAILURE() << "bad key script at " << error->position;
  } else {
    config.script = std::get<KeyScript>(std::move(parsed));
  }
  return config;
}

}  // namespace

DirectPlatform::DirectPlatform(std::string_view script)
    : platform(backend, target, ConfigFor(script, &trace)) {
  platform.SetGraphicsMode();
}

RunResult RunHeadless(std::string_view script, const RunSetup& setup) {
  RunResult result;
  auto parsed = ParseKeyScript(script);
  if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
    ADD_FAILURE() << "bad key script at " << error->position << ": "
                  << error->token;
    return result;
  }
  MemoryTrace trace;
  MemoryTarget printer;
  HeadlessBackend backend;
  PlatformConfig config;
  config.no_ega = setup.no_ega;
  config.date = setup.date;
  config.script = std::get<KeyScript>(std::move(parsed));
  std::optional<Teller> teller;
  if (setup.listener != nullptr)
    teller.emplace(*setup.listener, MenuPictures());
  TraceSinks sinks{&trace, teller ? &*teller : nullptr};
  config.trace = &sinks;
  {
    PrinterTarget& target = setup.target != nullptr ? *setup.target : printer;
    Platform platform(backend, target, std::move(config));
    RunObserver observer;
    observer.after_line_step = [&result](PalmLine line,
                                         const PalmReading& reading,
                                         const Display& display) {
      result.steps.push_back(line);
      result.readings.push_back(reading);
      result.pictures.push_back(Snap(display));
    };
    result.status = RunProgram(platform, observer).status;
  }
  if (teller) teller->Ended();
  result.screens = std::move(trace.screens);
  result.events = std::move(trace.events);
  result.printed = std::move(printer.data);
  result.printer_opens = printer.opens;
  return result;
}

}  // namespace chirovista::testing
