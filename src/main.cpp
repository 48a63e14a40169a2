// Entry point: reads the command line, chooses the backend and runs the
// program.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "flow/main_sequence.h"
#include "options.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_script.h"
#include "platform/platform.h"
#include "platform/printer_targets.h"
#include "platform/run_control.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/signals.h"
#include "platform/trace.h"

namespace {

using namespace chirovista;

int Usage(const std::string& problem) {
  std::cerr << "chirovista: " << problem << "\n";
  return kExitUsage;
}

// Where printouts go, as the line after each printout says it.
std::string DescribePrinter(const std::string& target) {
  if (!target.empty() && target[0] == '|') {
    return "the command " + target.substr(1);
  }
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(target, ec);
  return ec ? target : absolute.string();
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread leaves the two signals
  // to the watcher.
  SignalWatch signals(&SdlBackend::Wake);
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

  std::string script_text;
  if (options.keys) script_text = *options.keys;
  if (options.keys_file) {
    std::ifstream in(*options.keys_file, std::ios::binary);
    if (!in) return Usage("cannot read the key script " + *options.keys_file);
    std::ostringstream text;
    text << in.rdbuf();
    script_text = text.str();
  }
  auto script = ParseKeyScript(script_text);
  if (auto* error = std::get_if<KeyScriptError>(&script)) {
    return Usage("key script, position " + std::to_string(error->position) +
                 ", " + error->token + ": " + error->problem);
  }

  std::unique_ptr<DirectoryTrace> trace;
  if (options.trace_dir) {
    std::string error;
    if (!DirectoryTrace::Prepare(*options.trace_dir, error)) {
      return Usage("cannot create the trace directory " + *options.trace_dir +
                   ": " + error);
    }
    trace = std::make_unique<DirectoryTrace>(*options.trace_dir);
  }

  // A printer command that quits early must show as a printer failure, not
  // end the program.
  std::signal(SIGPIPE, SIG_IGN);

  auto printer_target = MakePrinterTarget(options.printer);
  PlatformConfig config;
  config.no_ega = options.no_ega;
  config.date = options.date;
  config.script = std::get<KeyScript>(std::move(script));
  config.trace = trace.get();
  config.interrupt = &signals.signal();
  config.printer_description = DescribePrinter(options.printer);
  std::unique_ptr<Backend> backend;
  if (options.headless) {
    backend = std::make_unique<HeadlessBackend>();
  } else {
    WindowSettings window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.aspect = options.aspect;
    window.mute = options.mute;
    backend = std::make_unique<SdlBackend>(window);
  }
  Platform platform(*backend, *printer_target, std::move(config));
  const ProgramEnd end = RunProgram(platform);
  if (!end.message.empty()) std::cerr << "chirovista: " << end.message << "\n";
  return end.status;
}
