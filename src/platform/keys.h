// Keys as the keyboard gives them, and the type-ahead buffer they wait in.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace chirovista {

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

// Every key typed waits here, in order, until it is read; nothing is dropped.
class KeyBuffer {
 public:
  void Push(Key key) { keys_.push_back(key); }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  void Clear() { keys_.clear(); }

  // The first key as a poll reads it: one character, or code 0 and the scan
  // code for an extended key. Empty when no key waits.
  std::string TakePollText();
  // The first key as a blocking read gives it: one character; an extended
  // key gives code 0 and its scan code is lost.
  std::string TakeWaitText();

 private:
  std::deque<Key> keys_;
};

}  // namespace chirovista
