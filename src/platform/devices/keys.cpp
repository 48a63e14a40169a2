#include "platform/devices/keys.h"

namespace chirovista {

std::optional<Key> NumberRowKey(int place, char32_t typed, bool modified) {
  if (place < 0 || place > 9 || modified) return std::nullopt;
  if (typed >= U'0' && typed <= U'9') return std::nullopt;
  return Key::Char(static_cast<std::uint8_t>('0' + place));
}

std::optional<Key> AltKey(char c) {
  // The letters' scan codes, row by row as the keyboard has them.
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl",
                                               "zxcvbnm"};
  static constexpr std::uint8_t kRowStarts[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t row = 0; row < 3; ++row) {
    if (const auto at = kRows[row].find(c); at != std::string_view::npos) {
      return Key::Extended(static_cast<std::uint8_t>(kRowStarts[row] + at));
    }
  }
  // Alt+1 to Alt+9 are 120 to 128, Alt+0 is 129.
  if (c >= '1' && c <= '9') {
    return Key::Extended(static_cast<std::uint8_t>(120 + c - '1'));
  }
  if (c == '0') return Key::Extended(129);
  return std::nullopt;
}

Key KeyBuffer::Leave() {
  const Key key = keys_.front();
  keys_.pop_front();
  last_left_ = key;
  ++left_;
  return key;
}

std::string KeyBuffer::TakePollText() {
  if (keys_.empty()) return {};
  const Key key = Leave();
  if (key.extended) {
    return std::string{'\0', static_cast<char>(key.scan)};
  }
  return std::string(1, static_cast<char>(key.code));
}

std::string KeyBuffer::TakeWaitText() {
  if (keys_.empty()) return {};
  const Key key = Leave();
  return std::string(1, static_cast<char>(key.extended ? 0 : key.code));
}

}  // namespace chirovista
