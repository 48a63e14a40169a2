// The plain line mode, for screen readers, braille displays, pipes and dumb
// terminals: no escape sequences and no picture. At each wait the rows of
// the screen that changed (the whole screen when it is a new one) go to
// standard output as lines, with the picture's name once per screen; keys
// come from standard input byte by byte as they arrive.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/narrator.h"
#include "platform/devices/backend.h"
#include "platform/devices/interrupt.h"
#include "platform/terminal/job_signals.h"

namespace chirovista {

struct PlainSettings {
  const Interrupt* interrupt = nullptr;  // ends every wait; may be null
  // The pictures the screens show, by their words.
  std::vector<ScreenPicture> pictures;
};

class PlainBackend : public Backend {
 public:
  explicit PlainBackend(PlainSettings settings);
  ~PlainBackend() override;
  PlainBackend(const PlainBackend&) = delete;
  PlainBackend& operator=(const PlainBackend&) = delete;

  bool OpenGraphics(std::string& reason) override;
  void CloseGraphics() override;
  void Pump(const Display& display, KeyBuffer& keys) override;
  // Says what changed, then waits for a key. Standard input at its end ends
  // the run (exit 3), as a used-up key script does.
  void WaitForInput(const Display& display, KeyBuffer& keys) override;
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t when_us, const Display& display,
                    KeyBuffer& keys) override;
  void StartTone(int /*freq_hz*/, std::int64_t /*duration_us*/) override {}
  void StopTone() override {}
  void ShowTextScreen(const Display& display) override;

 private:
  // Takes the keys that arrived within `timeout_ms` (-1: until one does);
  // false when the interrupt is raised.
  bool Await(KeyBuffer& keys, int timeout_ms);
  // Says what changed since the last wait; `keys`, when given, holds the
  // keys heard meanwhile.
  void SayChanges(const Display& display, const KeyBuffer* keys);

  // Gives standard input's terminal its settings back, stops as asked, and
  // takes it again when continued.
  void StopAndResume();
  // Sets the keys' mode on standard input's terminal, if it is one.
  void TakeKeys();

  PlainSettings settings_;
  JobSignals signals_;
  termios saved_{};
  bool tty_changed_ = false;
  bool ended_ = false;     // standard input is at its end
  bool after_cr_ = false;  // the last byte was CR: an LF after it is no key
  Narrator narrator_;
};

}  // namespace chirovista
