// A terminal's input bytes as the PC's keys: characters in code page 437,
// Enter, Esc, Backspace, Tab and Ctrl+letter by their codes, and the escape
// sequences of cursor, editing and function keys as extended keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/keys.h"

namespace chirovista {

// How long an Esc may wait for the rest of an escape sequence: a person's
// Esc alone is followed by nothing this soon.
inline constexpr int kEscapeWaitMs = 50;

class TermKeyDecoder {
 public:
  // Takes the bytes that arrived.
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The keys of the bytes so far. A sequence not finished yet is kept for
  // the next bytes, unless `complete` (the wait for them is over): then an
  // Esc alone is Esc, and the rest of an unknown sequence is dropped.
  std::vector<Key> Take(bool complete);
  // Whether bytes are held back waiting for the rest of a sequence.
  bool waiting() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

}  // namespace chirovista
