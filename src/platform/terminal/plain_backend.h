// The plain line mode, for screen readers, braille displays, pipes and dumb
// terminals: no escape sequences and no picture. What the teller tells
// goes to standard output as lines, in the locale's character set; the
// last line told is left open, so that the cursor rests at its end (where
// a braille display that follows the cursor shows it). Keys come from
// standard input byte by byte as they arrive.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/teller.h"
#include "platform/devices/backend.h"
#include "platform/devices/interrupt.h"
#include "platform/terminal/job_signals.h"

namespace chirovista {

struct PlainSettings {
  const Interrupt* interrupt = nullptr;  // ends every wait; may be null
  LineForm form = LineForm::kUtf8Text;   // a text form
};

class PlainBackend : public Backend, public Listener {
 public:
  explicit PlainBackend(PlainSettings settings);
  ~PlainBackend() override;
  PlainBackend(const PlainBackend&) = delete;
  PlainBackend& operator=(const PlainBackend&) = delete;

  bool OpenGraphics(std::string& reason) override;
  void CloseGraphics() override;
  void Pump(const Display& display, KeyBuffer& keys) override;
  // Waits for a key. Standard input at its end ends the run (exit 3), as a
  // used-up key script does.
  void WaitForInput(const Display& display, KeyBuffer& keys) override;
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t when_us, const Display& display,
                    KeyBuffer& keys) override;
  void StartTone(int /*freq_hz*/, std::int64_t /*duration_us*/) override {}
  void StopTone() override {}

  LineForm form() const override { return settings_.form; }
  void Tell(const Telling& telling,
            const std::vector<std::string>& lines) override;
  void Ended(const std::string& line) override;

 private:
  // Takes the keys that arrived within `timeout_ms` (-1: until one does);
  // false when the interrupt is raised.
  bool Await(KeyBuffer& keys, int timeout_ms);
  // Writes `lines`, the last left open; `close` ends it too.
  void Write(const std::vector<std::string>& lines, bool close);

  // Gives standard input's terminal its settings back, stops as asked, and
  // takes it again when continued.
  void StopAndResume();
  // Sets the keys' mode on standard input's terminal, if it is one.
  void TakeKeys();

  PlainSettings settings_;
  JobSignals signals_;
  termios saved_{};
  bool tty_changed_ = false;
  bool ended_ = false;      // standard input is at its end
  bool after_cr_ = false;   // the last byte was CR: an LF after it is no key
  bool line_open_ = false;  // the last line written has no line end yet
};

}  // namespace chirovista
