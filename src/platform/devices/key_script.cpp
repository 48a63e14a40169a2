// The key script parser and key names.
#include "platform/devices/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "platform/devices/message.h"

namespace chirovista {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// The one-character keys with names; the extended keys come from their own
// table.
// clang-format off
constexpr std::array<NamedKey, 9> kNamedChars{{
    {"Enter", Key::Char(kEnter)},         {"Esc", Key::Char(kEsc)},
    {"Space", Key::Char(' ')},            {"Tab", Key::Char(kTab)},
    {"Backspace", Key::Char(kBackspace)}, {"LBrace", Key::Char('{')},
    {"RBrace", Key::Char('}')},           {"LBracket", Key::Char('[')},
    {"RBracket", Key::Char(']')},
}};
// clang-format on

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool StartsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         SameName(text.substr(0, prefix.size()), prefix);
}

std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<Key> KeyOfName(std::string_view name) {
  for (const NamedKey& entry : kNamedChars) {
    if (SameName(entry.name, name)) return entry.key;
  }
  for (const ExtendedKeyInfo& entry : kExtendedKeys) {
    if (SameName(entry.name, name)) return Key::Extended(entry.scan);
  }
  if (StartsWithName(name, "Ctrl-") && name.size() == 6) {
    const int letter = std::toupper(static_cast<unsigned char>(name[5]));
    if (letter >= 'A' && letter <= 'Z') {
      return Key::Char(static_cast<std::uint8_t>(letter - 'A' + 1));
    }
    return std::nullopt;
  }
  for (const bool scan : {false, true}) {
    const std::string_view prefix = scan ? "Scan:" : "Code:";
    if (StartsWithName(name, prefix)) {
      const auto n = Number(name.substr(prefix.size()));
      if (!n || *n < 0 || *n > 255) return std::nullopt;
      const auto byte = static_cast<std::uint8_t>(*n);
      return scan ? Key::Extended(byte) : Key::Char(byte);
    }
  }
  return std::nullopt;
}

std::optional<PrinterDirective> DirectiveOfName(std::string_view state) {
  struct Named {
    std::string_view name;
    PrinterState state;
  };
  static constexpr std::array<Named, 5> kStates{{
      {"on", PrinterState::kOn},
      {"off", PrinterState::kOff},
      {"paper-out", PrinterState::kPaperOut},
      {"fault", PrinterState::kFault},
      {"unplugged", PrinterState::kUnplugged},
  }};
  for (const Named& entry : kStates) {
    if (SameName(entry.name, state)) return PrinterDirective{entry.state, 0};
  }
  if (StartsWithName(state, "fail-after:")) {
    const auto n = Number(state.substr(11));
    if (n && *n >= 0) return PrinterDirective{PrinterState::kFailAfter, *n};
  }
  return std::nullopt;
}

}  // namespace

std::variant<KeyScript, KeyScriptError> ParseKeyScript(std::string_view text) {
  KeyScript script;
  bool in_burst = false;
  std::size_t burst_start = 0;

  auto end_stroke = [&] {
    script.stroke_ends.push_back(
        static_cast<std::uint32_t>(script.keys.size()));
  };
  auto add_key = [&](Key key) {
    script.keys.push_back(key);
    if (!in_burst) end_stroke();
  };
  // A directive belongs to the stroke being typed or the next one.
  auto add_directive = [&](PrinterDirective directive) {
    directive.before_stroke = static_cast<std::uint32_t>(script.stroke_count());
    script.directives.push_back(directive);
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::size_t position = i + 1;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '[') {
      if (in_burst)
        return KeyScriptError{position, "[", "a burst inside a burst"};
      in_burst = true;
      burst_start = position;
      continue;
    }
    if (c == ']') {
      if (!in_burst)
        return KeyScriptError{position, "]", "a burst that was never opened"};
      in_burst = false;
      end_stroke();
      continue;
    }
    if (c == '}')
      return KeyScriptError{position, "}", "a brace that was never opened"};
    if (c == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) {
        return KeyScriptError{position, std::string(text.substr(i)),
                              "a brace that is never closed"};
      }
      const std::string_view name = text.substr(i + 1, close - i - 1);
      const std::string token(text.substr(i, close - i + 1));
      i = close;
      if (StartsWithName(name, "printer:")) {
        const auto directive = DirectiveOfName(name.substr(8));
        if (!directive)
          return KeyScriptError{position, token, "an unknown printer state"};
        add_directive(*directive);
        continue;
      }
      const auto key = KeyOfName(name);
      if (!key) return KeyScriptError{position, token, "an unknown key name"};
      add_key(*key);
      continue;
    }
    if (c > ' ' && c < 127) {
      add_key(Key::Char(static_cast<std::uint8_t>(c)));
      continue;
    }
    return KeyScriptError{position, std::string(1, c),
                          "a character that is not a key (use {Code:N})"};
  }
  if (in_burst)
    return KeyScriptError{burst_start, "[", "a burst that is never closed"};
  return script;
}

std::string DescribeKeyScriptError(const KeyScriptError& error) {
  return "key script, position " + std::to_string(error.position) + ", " +
         Printable(error.token) + ": " + error.problem;
}

std::optional<Key> KeyNamed(std::string_view name) { return KeyOfName(name); }

std::string KeyName(const Key& key) {
  for (const NamedKey& entry : kNamedChars) {
    if (entry.key == key) return "{" + std::string(entry.name) + "}";
  }
  for (const ExtendedKeyInfo& entry : kExtendedKeys) {
    if (key == Key::Extended(entry.scan)) {
      return "{" + std::string(entry.name) + "}";
    }
  }
  if (key.extended) return "{Scan:" + std::to_string(key.scan) + "}";
  if (key.code >= 1 && key.code <= 26) {
    return std::string("{Ctrl-") + static_cast<char>('A' + key.code - 1) + "}";
  }
  if (key.code > ' ' && key.code < 127)
    return std::string(1, static_cast<char>(key.code));
  return "{Code:" + std::to_string(key.code) + "}";
}

}  // namespace chirovista
