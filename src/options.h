// The command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/paper.h"
#include "platform/devices/date.h"
#include "platform/ega/scaler.h"
#include "platform/printers/printer_destination.h"

namespace chirovista {

struct Options {
  bool headless = false;
  bool terminal = false;  // the terminal edition
  bool plain = false;     // the plain line mode
  // The terminal's picture in braille (true) or blanks; unset: its default.
  std::optional<bool> braille;
  std::optional<std::string> keys;
  std::optional<std::string> keys_file;
  std::optional<std::string> trace_dir;
  PrinterDestination printer = PrinterDestination::Default();
  Paper paper = Paper::kLetter;  // for PDF printouts
  std::optional<CalendarDate> date;
  bool no_ega = false;
  int scale = 0;  // 0: fit the desktop
  bool fullscreen = false;
  PixelAspect aspect = PixelAspect::k4By3;
  bool mute = false;
  // The window speaks with --speech, never with --no-speech, and else
  // where the desktop says a screen reader runs.
  bool speech = false;
  bool no_speech = false;
  bool help = false;
  bool version = false;
};

// The options, or a one-line description of what is wrong.
std::variant<Options, std::string> ParseOptions(
    const std::vector<std::string>& args);

// The --help text, made from the table of options.
const std::string& UsageText();
// "chirovista VERSION" and a line end, the version the build was given.
std::string VersionText();

}  // namespace chirovista
