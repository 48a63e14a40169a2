#include "platform/terminal/term_keys.h"

#include <array>
#include <optional>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

// The PC keyboard's scan code of Shift+Tab, an extended key of its own.
constexpr std::uint8_t kShiftTabScan = 15;

// A key's bytes and the key they are. Control sequences (CSI, SS3) are
// looked up in their short form (ShortForm): the first parameter alone,
// and none for a letter key whose first parameter is 1, so a modified
// arrow (CSI 1;5A) is the arrow.
struct Sequence {
  std::string_view bytes;
  Key key;
};
// clang-format off
constexpr std::array kSequences{
    //       bytes              key
    // Enter: CR LF from a terminal that sends both is one Enter.
    Sequence{"\r\n",            Key::Char(kEnter)},
    Sequence{"\r",              Key::Char(kEnter)},
    Sequence{"\n",              Key::Char(kEnter)},
    Sequence{"\x7f",            Key::Char(kBackspace)},
    Sequence{"\x08",            Key::Char(kBackspace)},
    // Cursor and editing keys, xterm's and vt100's forms.
    Sequence{"\x1b[A",          KeyOf(ExtendedKey::kUp)},
    Sequence{"\x1b[B",          KeyOf(ExtendedKey::kDown)},
    Sequence{"\x1b[C",          KeyOf(ExtendedKey::kRight)},
    Sequence{"\x1b[D",          KeyOf(ExtendedKey::kLeft)},
    Sequence{"\x1b[H",          KeyOf(ExtendedKey::kHome)},
    Sequence{"\x1b[F",          KeyOf(ExtendedKey::kEnd)},
    Sequence{"\x1bOA",          KeyOf(ExtendedKey::kUp)},
    Sequence{"\x1bOB",          KeyOf(ExtendedKey::kDown)},
    Sequence{"\x1bOC",          KeyOf(ExtendedKey::kRight)},
    Sequence{"\x1bOD",          KeyOf(ExtendedKey::kLeft)},
    Sequence{"\x1bOH",          KeyOf(ExtendedKey::kHome)},
    Sequence{"\x1bOF",          KeyOf(ExtendedKey::kEnd)},
    Sequence{"\x1b[1~",         KeyOf(ExtendedKey::kHome)},
    Sequence{"\x1b[2~",         KeyOf(ExtendedKey::kIns)},
    Sequence{"\x1b[3~",         KeyOf(ExtendedKey::kDel)},
    Sequence{"\x1b[4~",         KeyOf(ExtendedKey::kEnd)},
    Sequence{"\x1b[5~",         KeyOf(ExtendedKey::kPgUp)},
    Sequence{"\x1b[6~",         KeyOf(ExtendedKey::kPgDn)},
    Sequence{"\x1b[7~",         KeyOf(ExtendedKey::kHome)},
    Sequence{"\x1b[8~",         KeyOf(ExtendedKey::kEnd)},
    // The keypad's 5 with NumLock off: xterm's CSI and SS3 forms, and the
    // Linux console's.
    Sequence{"\x1b[E",          KeyOf(ExtendedKey::kKp5)},
    Sequence{"\x1bOE",          KeyOf(ExtendedKey::kKp5)},
    Sequence{"\x1b[G",          KeyOf(ExtendedKey::kKp5)},
    // Shift+Tab: xterm's back tab, and the Linux console's Esc Tab.
    Sequence{"\x1b[Z",          Key::Extended(kShiftTabScan)},
    Sequence{"\x1b\t",          Key::Extended(kShiftTabScan)},
    // F1-F4 as SS3 and CSI letters; F5-F10 of vt100 as SS3 letters.
    Sequence{"\x1bOP",          KeyOf(ExtendedKey::kF1)},
    Sequence{"\x1bOQ",          KeyOf(ExtendedKey::kF2)},
    Sequence{"\x1bOR",          KeyOf(ExtendedKey::kF3)},
    Sequence{"\x1bOS",          KeyOf(ExtendedKey::kF4)},
    Sequence{"\x1b[P",          KeyOf(ExtendedKey::kF1)},
    Sequence{"\x1b[Q",          KeyOf(ExtendedKey::kF2)},
    Sequence{"\x1b[R",          KeyOf(ExtendedKey::kF3)},
    Sequence{"\x1b[S",          KeyOf(ExtendedKey::kF4)},
    Sequence{"\x1bOt",          KeyOf(ExtendedKey::kF5)},
    Sequence{"\x1bOu",          KeyOf(ExtendedKey::kF6)},
    Sequence{"\x1bOv",          KeyOf(ExtendedKey::kF7)},
    Sequence{"\x1bOl",          KeyOf(ExtendedKey::kF8)},
    Sequence{"\x1bOw",          KeyOf(ExtendedKey::kF9)},
    Sequence{"\x1bOx",          KeyOf(ExtendedKey::kF10)},
    Sequence{"\x1bOy",          KeyOf(ExtendedKey::kF10)},  // vt100's F0
    // F1-F5 of the Linux console.
    Sequence{"\x1b[[A",         KeyOf(ExtendedKey::kF1)},
    Sequence{"\x1b[[B",         KeyOf(ExtendedKey::kF2)},
    Sequence{"\x1b[[C",         KeyOf(ExtendedKey::kF3)},
    Sequence{"\x1b[[D",         KeyOf(ExtendedKey::kF4)},
    Sequence{"\x1b[[E",         KeyOf(ExtendedKey::kF5)},
    // F1-F10 of xterm, vt220 and the console as CSI numbers.
    Sequence{"\x1b[11~",        KeyOf(ExtendedKey::kF1)},
    Sequence{"\x1b[12~",        KeyOf(ExtendedKey::kF2)},
    Sequence{"\x1b[13~",        KeyOf(ExtendedKey::kF3)},
    Sequence{"\x1b[14~",        KeyOf(ExtendedKey::kF4)},
    Sequence{"\x1b[15~",        KeyOf(ExtendedKey::kF5)},
    Sequence{"\x1b[17~",        KeyOf(ExtendedKey::kF6)},
    Sequence{"\x1b[18~",        KeyOf(ExtendedKey::kF7)},
    Sequence{"\x1b[19~",        KeyOf(ExtendedKey::kF8)},
    Sequence{"\x1b[20~",        KeyOf(ExtendedKey::kF9)},
    Sequence{"\x1b[21~",        KeyOf(ExtendedKey::kF10)},
};
// clang-format on
static_assert(
    [] {
      for (std::size_t i = 0; i < kSequences.size(); ++i) {
        for (std::size_t j = i + 1; j < kSequences.size(); ++j) {
          if (kSequences[i].bytes == kSequences[j].bytes) return false;
        }
      }
      return true;
    }(),
    "each sequence is in kSequences once");

// The longest parameter kept: no key has more digits, and a longer one is
// no key (it is never read as a number, so it cannot overflow one).
constexpr std::size_t kLongestNumber = 2;

bool IsFinal(char c) { return c >= '@' && c <= '~'; }

// The length of the control sequence that `in` (CSI or SS3) starts; 0
// while its final byte has not come.
std::size_t ControlLength(std::string_view in) {
  std::size_t at = 2;
  // The Linux console's F1-F5: CSI [ and a letter.
  if (in[1] == '[' && at < in.size() && in[at] == '[') ++at;
  while (at < in.size() && !IsFinal(in[at])) ++at;
  return at < in.size() ? at + 1 : 0;
}

// The short form of a whole control sequence, as the table writes it.
std::string ShortForm(std::string_view sequence) {
  const std::size_t start = sequence.starts_with("\x1b[[") ? 3 : 2;
  const char final = sequence.back();
  std::string_view first = sequence.substr(start, sequence.size() - 1 - start);
  first = first.substr(0, first.find(';'));
  // SS3's parameters are modifiers only; a letter key's 1 is its default.
  if (sequence[1] == 'O' || (final != '~' && first == "1")) first = {};
  if (first.size() > kLongestNumber) return {};
  std::string form(sequence.substr(0, start));
  form += first;
  form += final;
  return form;
}

// The entry of the table that is `bytes`.
const Sequence* Find(std::string_view bytes) {
  for (const Sequence& s : kSequences) {
    if (s.bytes == bytes) return &s;
  }
  return nullptr;
}

// The entry of the table that `in` starts with, the longest there is.
const Sequence* LongestMatch(std::string_view in) {
  const Sequence* best = nullptr;
  for (const Sequence& s : kSequences) {
    if (in.starts_with(s.bytes) &&
        (best == nullptr || s.bytes.size() > best->bytes.size())) {
      best = &s;
    }
  }
  return best;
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
    const std::string_view rest = in.substr(at);
    const auto byte = static_cast<unsigned char>(rest[0]);
    if (byte == kEsc && rest.size() >= 2 &&
        (rest[1] == '[' || rest[1] == 'O')) {
      const std::size_t length = ControlLength(rest);
      if (length == 0) {
        if (!complete) break;
        at = in.size();  // a sequence cut short: nothing of it is a key
        continue;
      }
      if (const Sequence* known = Find(ShortForm(rest.substr(0, length)))) {
        keys.push_back(known->key);
      }
      at += length;
      continue;
    }
    if (const Sequence* known = LongestMatch(rest)) {
      keys.push_back(known->key);
      at += known->bytes.size();
      continue;
    }
    if (byte == kEsc) {
      if (rest.size() == 1 && !complete) break;
      // Alt with a letter or a digit, as the window gives it; Esc and the
      // byte after it otherwise.
      const auto alt = rest.size() > 1 ? AltKey(rest[1]) : std::nullopt;
      keys.push_back(alt ? *alt : Key::Char(kEsc));
      at += alt ? 2 : 1;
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
    if (length > rest.size()) {
      if (!complete) break;
      at = in.size();
      continue;
    }
    const std::vector<char32_t> points = DecodeUtf8(rest.substr(0, length));
    const int code = points.size() == 1 ? Cp437Code(points[0]) : -1;
    if (code > 0) keys.push_back(Key::Char(static_cast<std::uint8_t>(code)));
    at += length;
  }
  pending_.erase(0, at);
  return keys;
}

}  // namespace chirovista
