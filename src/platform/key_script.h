// Key scripts: keys typed at idle points, bursts typed all at once, and
// directives for the simulated printer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keys.h"
#include "platform/printer.h"

namespace chirovista {

struct PrinterDirective {
  PrinterState state = PrinterState::kOn;
  std::int64_t bytes = 0;  // for fail-after
};

// One thing typed at one idle point: a single key or a burst.
struct ScriptStroke {
  std::vector<PrinterDirective> directives;  // applied first
  std::vector<Key> keys;
};

struct KeyScript {
  std::vector<ScriptStroke> strokes;
  std::vector<PrinterDirective> trailing;  // after the last key
};

struct KeyScriptError {
  std::size_t position = 0;  // 1-based character position
  std::string token;
  std::string problem;
};

std::variant<KeyScript, KeyScriptError> ParseKeyScript(std::string_view text);

// The script notation of a key: "a", "{Enter}", "{F1}", "{Code:200}".
std::string KeyName(const Key& key);

}  // namespace chirovista
