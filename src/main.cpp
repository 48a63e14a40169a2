// Entry point: reads the command line, chooses the edition and runs the
// program.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "flow/main_sequence.h"
#include "menus/menu_pictures.h"
#include "options.h"
#include "platform/core/teller.h"
#include "platform/core/text_form.h"
#include "platform/devices/key_script.h"
#include "platform/devices/message.h"
#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/key_file.h"
#include "platform/host/signals.h"
#include "platform/host/trace_files.h"
#include "platform/printers/printer_destination.h"
#include "platform/sdl/window_module.h"
#include "platform/terminal/job_signals.h"
#include "platform/terminal/plain_backend.h"
#include "platform/terminal/term_caps.h"
#include "platform/terminal/terminal_backend.h"

namespace {

using namespace chirovista;

// Where the program shows itself.
enum class Edition { kWindow, kHeadless, kTerminal, kPlain };

// What the terminal TERM names can do. A TERM that the terminfo database
// does not know is taken for what nearly every terminal is: ANSI, with the
// alternate screen and 16 colours (24-bit by COLORTERM).
TermCaps TerminalCaps(const Options& options) {
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const bool utf8 = LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                 std::getenv("LANG"));
  if (auto caps = ReadTermCaps(term, colorterm, utf8, options.braille)) {
    return *std::move(caps);
  }
  const std::string_view depth = colorterm == nullptr ? "" : colorterm;
  TermCaps caps =
      AnsiCaps(depth == "truecolor" || depth == "24bit" ? TermColours::k24Bit
                                                        : TermColours::k16);
  caps.utf8 = utf8;
  if (!utf8 || options.braille == false) caps.picture = PictureGlyphs::kBlanks;
  return caps;
}

Edition ChosenEdition(const Options& options) {
  if (options.headless) return Edition::kHeadless;
  if (options.plain) return Edition::kPlain;
  if (!options.terminal) return Edition::kWindow;
  // A terminal that cannot place text (dumb, or none named) is given lines.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return Edition::kPlain;
  return CanPlaceText(TerminalCaps(options)) ? Edition::kTerminal
                                             : Edition::kPlain;
}

// The program ends before it runs: `status`, with `problem` said.
struct EarlyEnd {
  int status;
  std::string problem;
};

EarlyEnd Usage(std::string problem) { return {kExitUsage, std::move(problem)}; }

EditionBackend MakeWindow(const Options& options, std::string& problem) {
  WindowSettings window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.aspect = options.aspect;
  window.mute = options.mute;
  window.scripted = options.keys.has_value() || options.keys_file.has_value();
  window.speech = options.speech      ? Speaking::kAlways
                  : options.no_speech ? Speaking::kNever
                                      : Speaking::kWhereAScreenReaderRuns;
  return MakeWindowBackend(window, problem);
}

// The backend of every edition but the window's, and for the plain line
// mode what its teller tells.
EditionBackend MakeTextBackend(Edition edition, const Options& options,
                               const Interrupt& interrupt) {
  switch (edition) {
    case Edition::kHeadless:
      return {std::make_unique<HeadlessBackend>()};
    case Edition::kPlain: {
      PlainSettings plain;
      plain.interrupt = &interrupt;
      plain.form = TextFormOfLocale(
          std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
      auto backend = std::make_unique<PlainBackend>(plain);
      Listener* listener = backend.get();
      return {std::move(backend), listener};
    }
    case Edition::kTerminal: {
      TerminalSettings terminal;
      terminal.mute = options.mute;
      terminal.interrupt = &interrupt;
      terminal.caps = TerminalCaps(options);
      return {std::make_unique<TerminalBackend>(std::move(terminal))};
    }
    case Edition::kWindow:
      break;
  }
  return {};
}

// The key script, from the command line or its file.
std::variant<KeyScript, EarlyEnd> ReadScript(const Options& options,
                                             const Interrupt& interrupt) {
  std::string text;
  if (options.keys) text = *options.keys;
  if (options.keys_file) {
    std::string problem;
    if (!ReadKeyFile(*options.keys_file, text, problem, &interrupt)) {
      if (!problem.empty()) return Usage(problem);
      // A signal ended the wait for the file's writer.
      const ProgramEnd end = EndBySignal(interrupt.signal());
      return EarlyEnd{end.status, end.message};
    }
  }
  auto script = ParseKeyScript(text);
  if (auto* error = std::get_if<KeyScriptError>(&script)) {
    return Usage(DescribeKeyScriptError(*error));
  }
  return std::get<KeyScript>(std::move(script));
}

std::variant<PrinterWaits, EarlyEnd> ReadPrinterWaits() {
  const char* waits = std::getenv(kPrinterWaitsVariable);
  if (waits == nullptr) return PrinterWaits{};
  auto read = ParsePrinterWaits(waits);
  if (auto* problem = std::get_if<std::string>(&read)) return Usage(*problem);
  return std::get<PrinterWaits>(read);
}

int Said(const EarlyEnd& end) {
  if (!end.problem.empty()) SayOnStderr(end.problem);
  return end.status;
}

// Everything the run needs that the command line names, then the run.
int Run(const Options& options, EditionBackend* window,
        const Interrupt& interrupt) {
  auto waits = ReadPrinterWaits();
  if (auto* end = std::get_if<EarlyEnd>(&waits)) return Said(*end);
  auto script = ReadScript(options, interrupt);
  if (auto* end = std::get_if<EarlyEnd>(&script)) return Said(*end);

  std::unique_ptr<DirectoryTrace> trace;
  if (options.trace_dir) {
    std::string error;
    if (!DirectoryTrace::Prepare(*options.trace_dir, error)) {
      return Said(Usage(error));
    }
    trace = std::make_unique<DirectoryTrace>(*options.trace_dir);
  }

  auto resolved = options.printer.Resolved();
  if (auto* problem = std::get_if<std::string>(&resolved)) {
    return Said(Usage(*problem));
  }
  const auto& printer = std::get<PrinterDestination>(resolved);
  auto printer_target =
      printer.Make(&interrupt, options.paper, std::get<PrinterWaits>(waits));

  EditionBackend text;
  if (window == nullptr) {
    text = MakeTextBackend(ChosenEdition(options), options, interrupt);
  }
  EditionBackend& edition = window != nullptr ? *window : text;
  std::unique_ptr<Teller> teller;
  if (edition.listener != nullptr) {
    teller = std::make_unique<Teller>(*edition.listener, MenuPictures());
  }
  TraceSinks sinks{trace.get(), teller.get()};

  PlatformConfig config;
  config.no_ega = options.no_ega;
  config.date = options.date;
  config.script = std::get<KeyScript>(std::move(script));
  config.trace = &sinks;
  config.interrupt = &interrupt;
  config.printer_description = printer.Describe();

  Platform platform(*edition.backend, *printer_target, std::move(config));
  ProgramEnd end = RunProgram(platform);
  if (!end.message.empty()) SayOnStderr(end.message);
  if (teller != nullptr) teller->Ended();
  // A trace that could not be written is a run that did not do its job.
  if (trace != nullptr && trace->failed() && end.status == kExitNormal) {
    end.status = kExitFatal;
  }
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread leaves the signals to
  // the watcher; its thread starts once the window's libraries are set up
  // (see below).
  SignalWatch signals(&WakeWindow, SignalWatch::Watching::kLater);
  // A printer command that quits early must show as a printer failure, not
  // end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The program has no use for SIGUSR1; one from outside changes nothing.
  std::signal(SIGUSR1, SIG_IGN);

  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = ParseOptions(args);
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    return Said(Usage(*problem));
  }
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << UsageText();
    return kExitNormal;
  }
  if (options.version) {
    std::cout << VersionText();
    return kExitNormal;
  }

  // The window backend first, while this is the program's only thread, and
  // then the signal watch, before anything can wait.
  EditionBackend window;
  const Edition edition = ChosenEdition(options);
  // A stop is the terminal's backends' to answer: they give the terminal
  // back first. Blocked while this is the only thread, for every thread.
  if (edition == Edition::kTerminal || edition == Edition::kPlain) {
    BlockJobSignals();
  }
  if (edition == Edition::kWindow) {
    std::string problem;
    window = MakeWindow(options, problem);
    if (window.backend == nullptr) return Said({kExitFatal, problem});
  }
  signals.Start();
  return Run(options, window.backend != nullptr ? &window : nullptr,
             signals.interrupt());
}
