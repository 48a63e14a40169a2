// Entry point: reads the command line, chooses the backend and runs the
// program.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "flow/main_sequence.h"
#include "menus/menu_catalogue.h"
#include "options.h"
#include "platform/devices/key_script.h"
#include "platform/devices/message.h"
#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/key_file.h"
#include "platform/host/printer_destination.h"
#include "platform/host/signals.h"
#include "platform/host/trace_files.h"
#include "platform/sdl/window_module.h"
#include "platform/terminal/plain_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace {

using namespace chirovista;

int Usage(const std::string& problem) {
  SayOnStderr(problem);
  return kExitUsage;
}

// What the picture of each line menu shows, by the menu's title.
std::vector<std::pair<std::string, std::string>> PictureNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (std::size_t i = 0; i < kMenuCatalogue.size(); ++i) {
    std::string title(kMenuCatalogue[i].title);
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    names.emplace_back(title, "The drawn left hand, with " +
                                  std::string(kSpokenLineNames[i]) +
                                  " highlighted");
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread leaves the signals to
  // the watcher, and a terminal's resizes to its backend's signalfd.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &winch, nullptr);
  // The watching thread starts once the window's libraries are set up (see
  // below).
  SignalWatch signals(&WakeWindow, SignalWatch::Watching::kLater);
  const Interrupt& interrupt = signals.interrupt();
  // A printer command that quits early must show as a printer failure, not
  // end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The program has no use for SIGUSR1; one from outside changes nothing.
  std::signal(SIGUSR1, SIG_IGN);

  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = ParseOptions(args);
  if (auto* problem = std::get_if<std::string>(&parsed)) return Usage(*problem);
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
  std::unique_ptr<Backend> backend;
  if (!options.headless && !options.plain && !options.terminal) {
    WindowSettings window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.aspect = options.aspect;
    window.mute = options.mute;
    window.scripted = options.keys.has_value() || options.keys_file.has_value();
    std::string problem;
    backend = MakeWindowBackend(window, problem);
    if (backend == nullptr) {
      SayOnStderr(problem);
      return kExitFatal;
    }
  }
  signals.Start();

  PrinterWaits printer_waits;
  if (const char* waits = std::getenv(kPrinterWaitsVariable)) {
    auto read = ParsePrinterWaits(waits);
    if (auto* problem = std::get_if<std::string>(&read)) return Usage(*problem);
    printer_waits = std::get<PrinterWaits>(read);
  }

  std::string script_text;
  if (options.keys) script_text = *options.keys;
  if (options.keys_file) {
    std::string problem;
    if (!ReadKeyFile(*options.keys_file, script_text, problem, &interrupt)) {
      if (problem.empty()) {
        // A signal ended the wait for the file's writer.
        const ProgramEnd end = EndBySignal(interrupt.signal());
        SayOnStderr(end.message);
        return end.status;
      }
      return Usage(problem);
    }
  }
  auto script = ParseKeyScript(script_text);
  script_text = {};  // the parsed script is all that is kept
  if (auto* error = std::get_if<KeyScriptError>(&script)) {
    return Usage(DescribeKeyScriptError(*error));
  }

  std::unique_ptr<DirectoryTrace> trace;
  if (options.trace_dir) {
    std::string error;
    if (!DirectoryTrace::Prepare(*options.trace_dir, error)) {
      return Usage(error);
    }
    trace = std::make_unique<DirectoryTrace>(*options.trace_dir);
  }

  auto resolved = options.printer.Resolved();
  if (auto* problem = std::get_if<std::string>(&resolved)) {
    return Usage(*problem);
  }
  const auto& printer = std::get<PrinterDestination>(resolved);
  auto printer_target = printer.Make(&interrupt, options.paper, printer_waits);
  PlatformConfig config;
  config.no_ega = options.no_ega;
  config.date = options.date;
  config.script = std::get<KeyScript>(std::move(script));
  config.trace = trace.get();
  config.interrupt = &interrupt;
  config.printer_description = printer.Describe();
  const char* term = std::getenv("TERM");
  const bool dumb = term == nullptr || std::string_view(term) == "dumb" ||
                    std::string_view(term).empty();
  if (options.headless) {
    backend = std::make_unique<HeadlessBackend>();
  } else if (options.plain || (options.terminal && dumb)) {
    PlainSettings plain;
    plain.interrupt = &interrupt;
    plain.pictures = PictureNames();
    backend = std::make_unique<PlainBackend>(std::move(plain));
  } else if (options.terminal) {
    TerminalSettings terminal;
    terminal.mute = options.mute;
    terminal.interrupt = &interrupt;
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm != nullptr && (std::string_view(colorterm) == "truecolor" ||
                                 std::string_view(colorterm) == "24bit")) {
      terminal.colours = TermColours::k24Bit;
    }
    backend = std::make_unique<TerminalBackend>(std::move(terminal));
  }
  Platform platform(*backend, *printer_target, std::move(config));
  ProgramEnd end = RunProgram(platform);
  if (!end.message.empty()) SayOnStderr(end.message);
  // A trace that could not be written is a run that did not do its job.
  if (trace != nullptr && trace->failed() && end.status == kExitNormal) {
    end.status = kExitFatal;
  }
  return end.status;
}
