// The window as the desktop's screen reader meets it: an application on
// the accessibility bus, a frame named as the window, and in it one text
// object, a terminal's, holding the screen's rows with the caret where
// the program waits. It lives in a module of its own, chirovista-access.so,
// loaded only where an accessibility bus runs, on a thread of its own:
// the window's loop stays as it is, and no toolkit library is loaded
// anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chirovista {

// A key as the window had it, to be offered to the screen reader before
// the program sees it: X's names for it, as screen readers take them.
struct OfferedKey {
  bool press = true;
  std::uint32_t keysym = 0;     // X keysym
  std::uint16_t keycode = 0;    // X keycode (evdev code + 8)
  std::uint32_t modifiers = 0;  // X modifier mask (Shift 1, Lock 2, Control 4,
                                // Mod1 8, Mod2 16, Mod4 64)
  std::string text;             // the typed text, or the keysym's name
  std::uint32_t time_ms = 0;
};

// What the screen shows, as the reader is given it: its 25 rows (words
// only, empty rows kept) and the caret, at the end of the row that asks
// for a key. The text holds a 26th line after them, the status line.
struct ReadScreen {
  std::vector<std::string> rows;
  int caret_row = 0;  // from 0
  int caret_column = 0;
  // The row whose change is told last (the asking one); -1: none.
  int told_last = -1;
};

// Where the window stands on the desktop, for the reader's review.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class AccessibleWindow {
 public:
  virtual ~AccessibleWindow() = default;
  // Each returns at once: the change is made on the module's thread.
  virtual void Show(const ReadScreen& screen) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The status line below the screen's rows: a key's sign ("1 already
  // taken"), a line the program said on stderr. Said each time it is set,
  // the same words again too.
  virtual void SetStatus(const std::string& line) = 0;
  virtual void SetFocused(bool focused) = 0;
  virtual void SetPlace(const WindowPlace& place) = 0;
  // Offers a key to the screen reader and waits for its answer (a short
  // while at most): true when it took the key, which the program then
  // never sees.
  virtual bool Offer(const OfferedKey& key) = 0;
  // Whether a screen reader listens to the window's events now.
  virtual bool ReaderListens() const = 0;
};

struct AccessModuleEntries {
  // The window's accessible side, or null with the reason in `problem`.
  AccessibleWindow* (*open)(const char* title, std::string* problem);
};
inline constexpr const char* kAccessModuleEntries = "chirovista_access_entries";
inline constexpr const char* kAccessModuleName = "chirovista-access.so";

}  // namespace chirovista
