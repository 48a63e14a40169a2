// What the window says aloud, and the title that names its screen: the
// same words as the plain line mode's and the page's live region (the
// narrator's), said through the voice while speech is wanted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/narrator.h"
#include "platform/devices/keys.h"
#include "platform/ega/display.h"

namespace chirovista {

// When the window speaks.
enum class Speaking { kWhereAScreenReaderRuns, kAlways, kNever };

class Voice;
class ScreenReaderWatch;

class WindowSpeech {
 public:
  // `wake` wakes the window's wait from another thread, when the desktop's
  // screen reader comes or goes.
  WindowSpeech(Speaking when, std::vector<ScreenPicture> pictures,
               void (*wake)());
  ~WindowSpeech();
  WindowSpeech(const WindowSpeech&) = delete;
  WindowSpeech& operator=(const WindowSpeech&) = delete;

  // At a wait: says what changed since the last (the keys heard in
  // `keys`), and gives the window's title for the screen shown.
  std::string AtWait(const Display& display, const KeyBuffer& keys);
  // A key went down: what is being said stops.
  void KeyDown();
  // After a wake: speech follows the screen reader, the screen shown said
  // afresh when it starts: the waiting `display`, or null while the
  // program draws.
  void Follow(const Display* display);
  // The program ends: said last.
  void Ended();

 private:
  void StartVoice();
  void Say(const std::vector<std::string>& lines);

  Speaking when_;
  std::vector<ScreenPicture> pictures_;
  Narrator narrator_;
  std::unique_ptr<ScreenReaderWatch> watch_;
  std::unique_ptr<Voice> voice_;
  bool unavailable_said_ = false;
  bool say_whole_screen_ = false;  // at the next wait
};

// The window's title for a screen whose telling is `telling`: the
// program's name, and the menu's title on a menu's screen.
std::string WindowTitle(const Telling& telling);

}  // namespace chirovista
