// Outside text (a token, an option, a path) made fit for a one-line
// message: control and non-ASCII bytes escaped, and cut at a length.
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

}  // namespace chirovista
