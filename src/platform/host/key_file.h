// Reading a key script from a file or a pipe.
#pragma once

#include <cstddef>
#include <string>

#include "platform/devices/interrupt.h"

namespace chirovista {

// A longer script is refused: far more keys than any reading needs, and
// small enough to hold.
inline constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;

// Reads the whole of `path`, a regular file or a pipe (a FIFO waits for its
// writer). Returns false with a one-line `problem` when it cannot, when it
// is something else (a directory, a device) or longer than
// kMaxKeyScriptBytes. A raised `interrupt` (may be null) ends the read;
// `problem` is empty then.
bool ReadKeyFile(const std::string& path, std::string& text,
                 std::string& problem, const Interrupt* interrupt,
                 std::size_t max_bytes = kMaxKeyScriptBytes);

}  // namespace chirovista
