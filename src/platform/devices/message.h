// The program's one-line messages: outside text (a token, an option, a
// path) made fit for one, and the lines on stderr.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chirovista {

// Bytes below 32, from 127 on, and the backslash as \xNN; at most
// `max_bytes` bytes of `text` are shown, then "..." when there was more.
// Paths are shown longer than tokens.
inline constexpr std::size_t kShownPathBytes = 200;

std::string Printable(std::string_view text, std::size_t max_bytes = 40);

// `parts` one after another, in one string built once: for messages made
// in loops.
template <typename... Parts>
std::string Concat(const Parts&... parts) {
  std::string text;
  (text.append(std::string_view(parts)), ...);
  return text;
}

// Writes "chirovista: `line`" and a line end at once, so that the lines of
// several threads never mix. Every line of the program on stderr goes here.
void SayOnStderr(std::string_view line);

// How lines reach stderr: by default a plain write; the host puts in one
// that a signal can cut short.
using StderrWriter = void (*)(std::string_view text);
void SetStderrWriter(StderrWriter writer);

// Each line said on stderr is given to `listener` too, as it is said (the
// window's voice says them); null: to none.
using StderrListener = void (*)(std::string_view line);
void SetStderrListener(StderrListener listener);

// While `hold`, lines are kept instead (a backend draws on the terminal that
// stderr writes to); when it ends, the kept lines are written.
void HoldStderrLines(bool hold);

}  // namespace chirovista
