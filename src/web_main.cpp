// Entry point of the web edition: the page's parameters, then the program,
// run again each time the person asks for it.
#include <emscripten.h>

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "flow/main_sequence.h"
#include "menus/menu_catalogue.h"
#include "platform/devices/date.h"
#include "platform/devices/key_script.h"
#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "platform/web/web_backend.h"

// The page names the picture by the menu on the screen: each menu's title
// (as the menu catalogue has it) and the line its picture highlights.
extern "C" {
EMSCRIPTEN_KEEPALIVE int cv_menu_count() {
  return static_cast<int>(chirovista::kMenuCatalogue.size());
}
EMSCRIPTEN_KEEPALIVE const char* cv_menu_title(int i) {
  static std::array<std::string, chirovista::kPalmLineCount> titles;
  auto& title = titles[static_cast<std::size_t>(i)];
  title = chirovista::kMenuCatalogue[static_cast<std::size_t>(i)].title;
  return title.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* cv_menu_line(int i) {
  return chirovista::kSpokenLineNames[static_cast<std::size_t>(i)];
}
}  // extern "C"

int main() {
  using namespace chirovista;
  // ?keys=SCRIPT types a key script before the person's own keys;
  // ?date=YYYY-MM-DD pins the date.
  KeyScript script;
  std::string problem;
  auto parsed = ParseKeyScript(PageParameter("keys"));
  if (auto* error = std::get_if<KeyScriptError>(&parsed)) {
    problem = DescribeKeyScriptError(*error);
  } else {
    script = std::get<KeyScript>(std::move(parsed));
  }
  std::optional<CalendarDate> date;
  if (const std::string pinned = PageParameter("date"); !pinned.empty()) {
    date = ParseIsoDate(pinned);
    if (!date)
      problem = "date " + pinned + " is not a date of the form YYYY-MM-DD";
  }
  if (!problem.empty()) {
    TellEnded(kExitUsage, problem);
    return kExitUsage;
  }
  for (bool first = true;; first = false) {
    WebBackend backend;
    PaperTarget paper;
    PageTrace trace;
    PlatformConfig config;
    config.date = date;
    if (first) config.script = script;
    config.trace = &trace;
    Platform platform(backend, paper, std::move(config));
    const ProgramEnd end = RunProgram(platform);
    TellEnded(end.status, end.message);
    WaitForRestart();
  }
}
