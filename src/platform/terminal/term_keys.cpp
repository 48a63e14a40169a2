#include "platform/terminal/term_keys.h"

#include <array>
#include <optional>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

// CSI N ~ and the keys they are.
struct TildeKey {
  int number;
  ExtendedKey key;
};
// clang-format off
constexpr std::array kTildeKeys{
    //      number  key
    TildeKey{1,  ExtendedKey::kHome}, TildeKey{2,  ExtendedKey::kIns},
    TildeKey{3,  ExtendedKey::kDel},  TildeKey{4,  ExtendedKey::kEnd},
    TildeKey{5,  ExtendedKey::kPgUp}, TildeKey{6,  ExtendedKey::kPgDn},
    TildeKey{7,  ExtendedKey::kHome}, TildeKey{8,  ExtendedKey::kEnd},
    TildeKey{11, ExtendedKey::kF1},   TildeKey{12, ExtendedKey::kF2},
    TildeKey{13, ExtendedKey::kF3},   TildeKey{14, ExtendedKey::kF4},
    TildeKey{15, ExtendedKey::kF5},   TildeKey{17, ExtendedKey::kF6},
    TildeKey{18, ExtendedKey::kF7},   TildeKey{19, ExtendedKey::kF8},
    TildeKey{20, ExtendedKey::kF9},   TildeKey{21, ExtendedKey::kF10},
};
// clang-format on

// The key of a final letter after CSI or SS3: arrows, Home, End, F1-F4.
std::optional<ExtendedKey> LetterKey(char c) {
  switch (c) {
    case 'A':
      return ExtendedKey::kUp;
    case 'B':
      return ExtendedKey::kDown;
    case 'C':
      return ExtendedKey::kRight;
    case 'D':
      return ExtendedKey::kLeft;
    case 'H':
      return ExtendedKey::kHome;
    case 'F':
      return ExtendedKey::kEnd;
    case 'P':
      return ExtendedKey::kF1;
    case 'Q':
      return ExtendedKey::kF2;
    case 'R':
      return ExtendedKey::kF3;
    case 'S':
      return ExtendedKey::kF4;
    default:
      return std::nullopt;
  }
}

// The length of one UTF-8 character from its first byte; 0 for a byte that
// starts none.
std::size_t Utf8Length(unsigned char first) {
  if (first < 0x80) return 1;
  if ((first & 0xE0) == 0xC0) return 2;
  if ((first & 0xF0) == 0xE0) return 3;
  if ((first & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::vector<Key> TermKeyDecoder::Take(bool complete) {
  std::vector<Key> keys;
  std::size_t at = 0;
  const std::string_view in = pending_;
  while (at < in.size()) {
    const auto byte = static_cast<unsigned char>(in[at]);
    if (byte == kEsc) {
      if (at + 1 >= in.size()) {
        if (!complete) break;
        keys.push_back(Key::Char(27));
        ++at;
        continue;
      }
      const char kind = in[at + 1];
      if (kind != '[' && kind != 'O') {
        // Alt with a letter or a digit, as the window gives it; Esc and
        // the byte after it otherwise.
        if (const auto alt = AltKey(kind)) {
          keys.push_back(*alt);
          at += 2;
        } else {
          keys.push_back(Key::Char(27));
          ++at;
        }
        continue;
      }
      // CSI or SS3: parameters up to a final byte (@ to ~). The Linux
      // console sends F1-F5 as CSI [ A-E.
      std::size_t start = at + 2;
      const bool console_f =
          kind == '[' && start < in.size() && in[start] == '[';
      if (console_f) ++start;
      std::size_t end = start;
      while (end < in.size() && !(in[end] >= '@' && in[end] <= '~')) ++end;
      if (end >= in.size()) {
        if (!complete) break;
        at = in.size();  // a sequence cut short: nothing of it is a key
        continue;
      }
      const std::string_view params = in.substr(start, end - start);
      const char final = in[end];
      std::optional<ExtendedKey> key;
      if (console_f) {
        if (final >= 'A' && final <= 'E') {
          key = static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::kF1) +
                                         (final - 'A'));
        }
      } else if (final == '~') {
        int number = 0;
        for (const char c : params) {
          if (c == ';') break;
          if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
        }
        for (const TildeKey& t : kTildeKeys) {
          if (t.number == number) key = t.key;
        }
      } else if (params.empty() || params.starts_with("1;")) {
        key = LetterKey(final);
      }
      if (key) keys.push_back(KeyOf(*key));
      at = end + 1;
      continue;
    }
    if (byte == '\r' || byte == '\n') {
      keys.push_back(Key::Char(13));
      // CR LF from a terminal that sends both is one Enter.
      at += byte == '\r' && at + 1 < in.size() && in[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (byte == 0x7F || byte == 0x08) {
      keys.push_back(Key::Char(8));
      ++at;
      continue;
    }
    if (byte < 0x20) {  // Tab, Ctrl+letter and the other control codes
      keys.push_back(Key::Char(byte));
      ++at;
      continue;
    }
    const std::size_t length = Utf8Length(byte);
    if (length == 0) {
      ++at;  // not the start of a character
      continue;
    }
    if (at + length > in.size()) {
      if (!complete) break;
      at = in.size();
      continue;
    }
    const std::vector<char32_t> points = DecodeUtf8(in.substr(at, length));
    const int code = points.size() == 1 ? Cp437Code(points[0]) : -1;
    if (code > 0) keys.push_back(Key::Char(static_cast<std::uint8_t>(code)));
    at += length;
  }
  pending_.erase(0, at);
  return keys;
}

}  // namespace chirovista
