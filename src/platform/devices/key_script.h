// Key scripts: keys typed at idle points, bursts typed all at once, and
// directives for the simulated printer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/devices/keys.h"
#include "platform/devices/printer.h"

namespace chirovista {

struct PrinterDirective {
  PrinterState state = PrinterState::kOn;
  std::int64_t bytes = 0;  // for fail-after
  // Applied just before this stroke is typed; stroke_count() for the ones
  // after the last key.
  std::uint32_t before_stroke = 0;
};

// The keys in one array and the strokes as the ends of their runs in it,
// so that a long script costs a few bytes a key. A stroke is what is typed
// at one idle point: a single key or a burst (which may be empty).
struct KeyScript {
  std::vector<Key> keys;                     // every key, in typing order
  std::vector<std::uint32_t> stroke_ends;    // stroke i ends at keys[end_i]
  std::vector<PrinterDirective> directives;  // in script order

  std::size_t stroke_count() const { return stroke_ends.size(); }
  std::span<const Key> StrokeKeys(std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : stroke_ends[i - 1];
    return std::span<const Key>(keys).subspan(begin, stroke_ends[i] - begin);
  }
};

struct KeyScriptError {
  std::size_t position = 0;  // 1-based character position
  std::string token;
  std::string problem;
};

std::variant<KeyScript, KeyScriptError> ParseKeyScript(std::string_view text);

// The error as one line: the position, the problem, and at most the first
// 40 bytes of the token with control and non-ASCII bytes escaped.
std::string DescribeKeyScriptError(const KeyScriptError& error);

// The key a script names between braces ("Enter", "F1", "Ctrl-C",
// "Code:200"), without them; nullopt for a name no script takes.
std::optional<Key> KeyNamed(std::string_view name);

// The script notation of a key: "a", "{Enter}", "{F1}", "{Code:200}".
std::string KeyName(const Key& key);

}  // namespace chirovista
