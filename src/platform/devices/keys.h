// Keys as the keyboard gives them, and the type-ahead buffer they wait in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace chirovista {

inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;

struct Key {
  std::uint8_t code = 0;  // the character; 0 for an extended key
  std::uint8_t scan = 0;  // an extended key's scan code
  bool extended = false;

  static constexpr Key Char(std::uint8_t c) { return {c, 0, false}; }
  static constexpr Key Extended(std::uint8_t s) { return {0, s, true}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// The keys that reach the program as extended keys: code 0, then the scan
// code.
enum class ExtendedKey {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kKp5,
  kCount
};

struct ExtendedKeyInfo {
  ExtendedKey key;
  std::string_view name;  // as key scripts and the events log write it
  std::uint8_t scan;      // the PC keyboard's scan code
};

// clang-format off
inline constexpr std::array kExtendedKeys{
    //             key                   name     scan
    ExtendedKeyInfo{ExtendedKey::kF1,    "F1",    59},
    ExtendedKeyInfo{ExtendedKey::kF2,    "F2",    60},
    ExtendedKeyInfo{ExtendedKey::kF3,    "F3",    61},
    ExtendedKeyInfo{ExtendedKey::kF4,    "F4",    62},
    ExtendedKeyInfo{ExtendedKey::kF5,    "F5",    63},
    ExtendedKeyInfo{ExtendedKey::kF6,    "F6",    64},
    ExtendedKeyInfo{ExtendedKey::kF7,    "F7",    65},
    ExtendedKeyInfo{ExtendedKey::kF8,    "F8",    66},
    ExtendedKeyInfo{ExtendedKey::kF9,    "F9",    67},
    ExtendedKeyInfo{ExtendedKey::kF10,   "F10",   68},
    ExtendedKeyInfo{ExtendedKey::kUp,    "Up",    72},
    ExtendedKeyInfo{ExtendedKey::kDown,  "Down",  80},
    ExtendedKeyInfo{ExtendedKey::kLeft,  "Left",  75},
    ExtendedKeyInfo{ExtendedKey::kRight, "Right", 77},
    ExtendedKeyInfo{ExtendedKey::kHome,  "Home",  71},
    ExtendedKeyInfo{ExtendedKey::kEnd,   "End",   79},
    ExtendedKeyInfo{ExtendedKey::kPgUp,  "PgUp",  73},
    ExtendedKeyInfo{ExtendedKey::kPgDn,  "PgDn",  81},
    ExtendedKeyInfo{ExtendedKey::kIns,   "Ins",   82},
    ExtendedKeyInfo{ExtendedKey::kDel,   "Del",   83},
    // The keypad's 5 with NumLock off: neither a digit nor a move.
    ExtendedKeyInfo{ExtendedKey::kKp5,   "KP5",   76},
};
// clang-format on
static_assert(kExtendedKeys.size() ==
              static_cast<std::size_t>(ExtendedKey::kCount));
static_assert(
    [] {
      for (std::size_t i = 0; i < kExtendedKeys.size(); ++i) {
        if (kExtendedKeys[i].key != static_cast<ExtendedKey>(i)) return false;
      }
      return true;
    }(),
    "kExtendedKeys is in the order of ExtendedKey");

constexpr Key KeyOf(ExtendedKey key) {
  return Key::Extended(kExtendedKeys[static_cast<std::size_t>(key)].scan);
}

// Alt with a letter or a digit: an extended key, by the PC keyboard's codes
// (Alt+Q is 16, Alt+1 is 120). `c` is the key's unshifted character; none
// for the others.
std::optional<Key> AltKey(char c);

// A number-row key by its place (`place`, the digit printed on it, 0-9)
// where the layout types `typed` there: that digit where `typed` is no
// digit (AZERTY's & é " ...), as a menu's pick; none where it is one, or
// where Shift, Ctrl, Alt or AltGr (`modified`) makes the key another.
std::optional<Key> NumberRowKey(int place, char32_t typed, bool modified);

// Every key typed waits here, in order, until it is read; nothing is dropped.
class KeyBuffer {
 public:
  void Push(Key key) {
    keys_.push_back(key);
    ++pushed_;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  // The key `i` places from the first waiting.
  const Key& at(std::size_t i) const { return keys_.at(i); }
  // How many keys ever came into the buffer.
  std::uint64_t pushed() const { return pushed_; }
  void Clear() {
    if (!keys_.empty()) last_left_ = keys_.back();
    left_ += keys_.size();
    keys_.clear();
  }

  // The first key as a poll reads it: one character, or code 0 and the scan
  // code for an extended key. Empty when no key waits.
  std::string TakePollText();
  // The first key as a blocking read gives it: one character; an extended
  // key gives code 0 and its scan code is lost.
  std::string TakeWaitText();

  // How many keys ever left the buffer (read or cleared), and the last of
  // them: what the program has heard of keys typed ahead.
  std::uint64_t left() const { return left_; }
  Key last_left() const { return last_left_; }

 private:
  // The first key, now leaving.
  Key Leave();

  std::deque<Key> keys_;
  std::uint64_t left_ = 0;
  std::uint64_t pushed_ = 0;
  Key last_left_;
};

}  // namespace chirovista
