#include "platform/devices/message.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace chirovista {

std::string Printable(std::string_view text, std::size_t max_bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < max_bytes; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  if (text.size() > max_bytes) shown += "...";
  return shown;
}

namespace {

void PlainWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

struct HeldLines {
  std::mutex guard;
  bool holding = false;
  std::string lines;
  StderrWriter writer = &PlainWrite;
  StderrListener listener = nullptr;
};

HeldLines& Held() {
  static HeldLines held;
  return held;
}

}  // namespace

void SetStderrWriter(StderrWriter writer) {
  HeldLines& held = Held();
  const std::lock_guard lock(held.guard);
  held.writer = writer != nullptr ? writer : &PlainWrite;
}

void SetStderrListener(StderrListener listener) {
  HeldLines& held = Held();
  const std::lock_guard lock(held.guard);
  held.listener = listener;
}

void SayOnStderr(std::string_view line) {
  std::string whole = "chirovista: ";
  whole.append(line);
  whole.push_back('\n');
  HeldLines& held = Held();
  StderrListener listener = nullptr;
  {
    const std::lock_guard lock(held.guard);
    if (held.holding) {
      held.lines += whole;
    } else {
      held.writer(whole);
    }
    listener = held.listener;
  }
  if (listener != nullptr) listener(line);
}

void HoldStderrLines(bool hold) {
  HeldLines& held = Held();
  const std::lock_guard lock(held.guard);
  held.holding = hold;
  if (!hold && !held.lines.empty()) {
    held.writer(held.lines);
    held.lines.clear();
  }
}

}  // namespace chirovista
