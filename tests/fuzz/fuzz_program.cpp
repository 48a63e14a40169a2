// libFuzzer target: the input, read as a key script (bytes that are no
// printable character become {Code:N}), runs the whole program headless.
// It checks as it goes: the program ends only through its own exits, every
// mark is "Y", "N" or blank where it should be, and every finished printout
// is made of whole pages from footer to footer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "flow/main_sequence.h"
#include "menus/menu_catalogue.h"
#include "platform/devices/key_script.h"
#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "platform/headless/headless_backend.h"
#include "platform/printers/printer_targets.h"

namespace {

using namespace chirovista;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

std::string ScriptText(const std::uint8_t* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if ((b >= 32 && b < 127) || b == '\n') {
      text.push_back(static_cast<char>(b));
    } else {
      text += "{Code:" + std::to_string(b) + "}";
    }
  }
  return text;
}

// After line step k: lines up to k hold "Y"/"N" for their options and blank
// beyond; later lines are blank.
void CheckMarks(PalmLine done, const PalmReading& reading) {
  bool reached = true;
  for (const PalmLine line : kReadingOrder) {
    const LineMarks& marks = reading[line];
    const int n = MenuFor(line).option_count;
    for (int k = 1; k <= static_cast<int>(kMaxOptions); ++k) {
      const Mark mark = marks[static_cast<std::size_t>(k - 1)];
      const bool expect_blank = !reached || k > n;
      if (expect_blank != (mark == Mark::kBlank)) Fail("a mark out of place");
    }
    if (line == done) reached = false;
  }
}

// Footer lines: 35 spaces, "Page", the number in the numeric form.
int FooterPage(const std::string& line) {
  const std::string head = std::string(35, ' ') + "Page ";
  if (line.rfind(head, 0) != 0 || line.back() != ' ') return 0;
  return std::atoi(line.c_str() + head.size());
}

void CheckPrintouts(const std::string& printed, bool last_cut) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end;
       (end = printed.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(printed.substr(start, end - start));
  }
  // Footers of each printout, with their line numbers.
  std::vector<std::vector<std::size_t>> printouts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int page = FooterPage(lines[i]);
    if (page == 0) continue;
    if (page == 1) printouts.emplace_back();
    if (printouts.empty() ||
        printouts.back().size() + 1 != static_cast<std::size_t>(page)) {
      Fail("page numbers out of order");
    }
    printouts.back().push_back(i);
  }
  for (std::size_t p = 0; p < printouts.size(); ++p) {
    if (last_cut && p + 1 == printouts.size()) break;
    const auto& footers = printouts[p];
    for (std::size_t i = 1; i < footers.size(); ++i) {
      const std::size_t gap = footers[i] - footers[i - 1];
      // The last page may end one line later than the others.
      const bool last = i + 1 == footers.size();
      if (gap != 66 && !(last && gap == 67))
        Fail("a page that is not 66 lines");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  auto parsed = ParseKeyScript(ScriptText(data, size));
  if (std::holds_alternative<KeyScriptError>(parsed)) return 0;
  HeadlessBackend backend;
  MemoryTarget printer;
  PlatformConfig config;
  config.date = CalendarDate{1991, 3, 7};
  config.script = std::get<KeyScript>(std::move(parsed));
  int status = -1;
  {
    Platform platform(backend, printer, std::move(config));
    RunObserver observer;
    observer.after_line_step = [](PalmLine line, const PalmReading& reading,
                                  const Display&) {
      CheckMarks(line, reading);
    };
    status = RunProgram(platform, observer).status;
  }
  if (status != kExitNormal && status != kExitFatal &&
      status != kExitScriptUsedUp) {
    Fail("an exit the program does not have");
  }
  CheckPrintouts(printer.data, status == kExitFatal);
  return 0;
}
