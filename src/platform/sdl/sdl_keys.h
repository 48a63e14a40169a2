// The keys an SDL keyboard event gives the program.
#pragma once

#include <optional>
#include <vector>

#include "platform/access/accessible_window.h"
#include "platform/devices/keys.h"

// SDL's own, declared here so that SDL's headers stay in the .cpp files.
union SDL_Event;

namespace chirovista {

// Typed text in CP437 (characters it lacks are dropped); Enter, Esc, Tab,
// Backspace and Ctrl+letters by code; function, cursor and editing keys,
// the keypad's with NumLock off, and Alt with a letter or digit as extended
// keys. A number-row key whose layout gives no digit is its place's digit.
// Alt+Enter is the window's own and gives none.
class WindowKeyboard {
 public:
  std::vector<Key> KeysOf(const SDL_Event& event);
  // The screen reader took the key `event` pressed or let go: no key of
  // it reaches the program, not even the text it types.
  void Taken(const SDL_Event& event);

 private:
  // A press was taken as a key of its own (Alt with a key, a number-row
  // key as its place's digit): the text the same press brings is not
  // typed.
  bool swallow_text_ = false;
};

bool IsFullscreenToggle(const SDL_Event& event);

// A key pressed or let go, as it is offered to the screen reader; none for
// an event that is no key, or a key that has no place known here.
std::optional<OfferedKey> KeyToOffer(const SDL_Event& event);

}  // namespace chirovista
