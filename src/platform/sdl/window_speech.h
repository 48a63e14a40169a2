// What the window says aloud, and the title that names its screen: what
// the teller tells (teller.h), said through the voice while speech is
// wanted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/narrator.h"

namespace chirovista {

// When the window speaks.
enum class Speaking { kWhereAScreenReaderRuns, kAlways, kNever };

class Voice;
class ScreenReaderWatch;
class AccessibleWindow;

class WindowSpeech {
 public:
  // `wake` wakes the window's wait from another thread, when the desktop's
  // screen reader comes or goes.
  WindowSpeech(Speaking when, void (*wake)());
  ~WindowSpeech();
  WindowSpeech(const WindowSpeech&) = delete;
  WindowSpeech& operator=(const WindowSpeech&) = delete;

  // What the teller tells: `lines`, spoken, made from `telling`.
  void Say(const Telling& telling, const std::vector<std::string>& lines);
  // A key went down: what is being said stops.
  void KeyDown();
  // After a wake: speech follows the screen reader, the screen last told
  // said afresh when it starts: at once while the program waits, else at
  // the next telling.
  void Follow(bool waiting);
  // The program ends: `line` said last.
  void Ended(const std::string& line);
  // The screen last told, whole, again: the window's own key for it.
  void SayAgain();
  // The window is on the accessibility bus as `access`: where a screen
  // reader reads it there, the window does not speak by itself.
  void ReadBy(AccessibleWindow* access);

 private:
  void StartVoice();
  void Say(const std::vector<std::string>& lines);

  Speaking when_;
  std::unique_ptr<ScreenReaderWatch> watch_;
  std::unique_ptr<Voice> voice_;
  // Whether the window speaks now: not by itself where a screen reader
  // reads it on the accessibility bus.
  bool Speaks() const;

  AccessibleWindow* access_ = nullptr;
  Telling last_;  // the last telling, for the whole screen
  bool unavailable_said_ = false;
  bool say_whole_screen_ = false;  // at the next telling
};

// The window's title for a screen whose telling is `telling`: the
// program's name, and the menu's title on a menu's screen.
std::string WindowTitle(const Telling& telling);

}  // namespace chirovista
