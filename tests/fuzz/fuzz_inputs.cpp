// libFuzzer target: everything the program reads before it runs. The input
// is, at once, a command line (words split at NUL bytes), a key script
// given inline and the contents of a key file. It checks that each is
// either taken or refused with one line of at most a few hundred bytes,
// and that a script taken keeps every key it names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "options.h"
#include "platform/devices/key_script.h"
#include "platform/host/key_file.h"

namespace {

using namespace chirovista;

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, text.c_str());
  std::abort();
}

void CheckOneLine(const std::string& problem) {
  if (problem.empty()) Fail("an empty problem", problem);
  if (problem.find('\n') != std::string::npos) Fail("a line break", problem);
}

void CheckScript(const std::string& text) {
  auto parsed = ParseKeyScript(text);
  if (const auto* error = std::get_if<KeyScriptError>(&parsed)) {
    if (error->position < 1 || error->position > text.size()) {
      Fail("a position outside the script", text);
    }
    const std::string line = DescribeKeyScriptError(*error);
    CheckOneLine(line);
    if (line.size() > 300) Fail("a long error line", line);
    return;
  }
  const KeyScript& script = std::get<KeyScript>(parsed);
  // The strokes cover the keys in order, and the names read back.
  std::uint32_t end = 0;
  for (const std::uint32_t stroke_end : script.stroke_ends) {
    if (stroke_end < end) Fail("strokes out of order", text);
    end = stroke_end;
  }
  if (end != script.keys.size()) Fail("keys outside every stroke", text);
  for (const PrinterDirective& d : script.directives) {
    if (d.before_stroke > script.stroke_count()) Fail("a lost directive", text);
  }
  std::string names;
  for (const Key& key : script.keys) names += KeyName(key);
  auto again = ParseKeyScript(names);
  if (!std::holds_alternative<KeyScript>(again) ||
      std::get<KeyScript>(again).keys != script.keys) {
    Fail("key names that do not read back", names);
  }
}

void CheckOptions(const std::string& input) {
  std::vector<std::string> args;
  std::string word;
  for (const char c : input) {
    if (c == '\0') {
      args.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  args.push_back(word);
  auto parsed = ParseOptions(args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    CheckOneLine(*problem);
  }
}

void CheckKeyFile(const std::uint8_t* data, std::size_t size) {
  static std::string path;
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp != nullptr ? tmp : "/tmp") +
           "/chirovista-fuzz-keys-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0) ::close(fd);
    std::atexit([] { ::unlink(path.c_str()); });
  }
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string text, problem;
  // A small cap, so that the refusal of a longer script is reached too.
  if (ReadKeyFile(path, text, problem, nullptr, 4096)) {
    if (text != std::string(reinterpret_cast<const char*>(data), size)) {
      Fail("a key file read back otherwise", text);
    }
    CheckScript(text);
  } else {
    CheckOneLine(problem);
    if (size <= 4096) Fail("a short key file refused", problem);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckOptions(input);
  CheckScript(input);
  CheckKeyFile(data, size);
  return 0;
}
