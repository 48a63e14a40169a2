// Entry point of the web edition: the page's parameters, then the program,
// run again each time the person asks for it.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "flow/main_sequence.h"
#include "menus/menu_pictures.h"
#include "platform/core/narrator.h"
#include "platform/core/teller.h"
#include "platform/devices/date.h"
#include "platform/devices/key_script.h"
#include "platform/devices/keys.h"
#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "platform/web/web_backend.h"

namespace {

// The keys a touch screen is offered: a menu's digits, Enter and Esc, and
// the prompts' letters.
std::vector<chirovista::Key> TouchKeys() {
  using namespace chirovista;
  std::vector<Key> keys;
  for (char digit = '0'; digit <= '9'; ++digit) {
    keys.push_back(Key::Char(static_cast<std::uint8_t>(digit)));
  }
  keys.push_back(Key::Char(kEnter));
  keys.push_back(Key::Char(kEsc));
  for (const char letter : kPromptKeys) {
    keys.push_back(Key::Char(static_cast<std::uint8_t>(letter)));
  }
  return keys;
}

// A touch key: what its button says, and the key it types as the page
// packs keys.
struct TouchKey {
  std::string label;
  int code = 0;
};

const std::vector<TouchKey>& TheTouchKeys() {
  static const std::vector<TouchKey> offered = [] {
    std::vector<TouchKey> keys;
    for (const chirovista::Key& key : TouchKeys()) {
      keys.push_back(
          {chirovista::SpokenKeyName(key), chirovista::PackedKey(key)});
    }
    return keys;
  }();
  return offered;
}

}  // namespace

// The keys offered to a touch screen, asked for before the program runs.
extern "C" {
EMSCRIPTEN_KEEPALIVE int cv_touch_key_count() {
  return static_cast<int>(TheTouchKeys().size());
}
EMSCRIPTEN_KEEPALIVE const char* cv_touch_key_label(int i) {
  return TheTouchKeys()[static_cast<std::size_t>(i)].label.c_str();
}
EMSCRIPTEN_KEEPALIVE int cv_touch_key_code(int i) {
  return TheTouchKeys()[static_cast<std::size_t>(i)].code;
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
    TellEnded(kExitUsage, EndedLine(problem));
    return kExitUsage;
  }
  for (bool first = true;; first = false) {
    WebBackend backend;
    PaperTarget paper;
    PageTrace trace;
    PageListener listener;
    Teller teller(listener, MenuPictures());
    // The teller first: what it tells is the page's before the idle point.
    TraceSinks sinks{&teller, &trace};
    PlatformConfig config;
    config.date = date;
    if (first) config.script = script;
    config.trace = &sinks;
    Platform platform(backend, paper, std::move(config));
    const ProgramEnd end = RunProgram(platform);
    teller.Ended(end.message);
    TellEnded(end.status, listener.ended());
    WaitForRestart();
  }
}
