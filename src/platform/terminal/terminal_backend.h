// The terminal backend: the screen drawn in a terminal's 80 x 25 cells
// with what its terminfo entry has (text as text, the picture in braille
// patterns or blocks), keys read raw as they are typed, tones as the
// terminal's bell. For SSH and the console. The terminal is given back as
// it was on every way out, and while the program is stopped.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/backend.h"
#include "platform/devices/interrupt.h"
#include "platform/host/fd.h"
#include "platform/terminal/job_signals.h"
#include "platform/terminal/term_caps.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/terminal_screen.h"

namespace chirovista {

struct TerminalSettings {
  bool mute = false;
  TermCaps caps = AnsiCaps(TermColours::k16);
  const Interrupt* interrupt = nullptr;  // ends every wait; may be null
  // Opened for the screen and the keys; "/dev/tty", the controlling one.
  std::string device = "/dev/tty";
};

class TerminalBackend : public Backend {
 public:
  explicit TerminalBackend(TerminalSettings settings);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes the terminal (raw keys, the alternate screen, no cursor, where it
  // has them), and waits until it is at least 80 x 25; false without a
  // terminal.
  bool OpenGraphics(std::string& reason) override;
  // Gives the terminal back as it was.
  void CloseGraphics() override;
  void Pump(const Display& display, KeyBuffer& keys) override;
  void WaitForInput(const Display& display, KeyBuffer& keys) override;
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t when_us, const Display& display,
                    KeyBuffer& keys) override;
  void StartTone(int freq_hz, std::int64_t duration_us) override;
  void StopTone() override {}
  void ShowTextScreen(const Display& display) override;

 private:
  // Draws what changed since the last picture (everything when `all`).
  void Present(const Display& display, bool all = false);
  // Waits at most `timeout_ms` (-1: no limit) for keys, a resize or the
  // interrupt, and takes what came. False when the interrupt is raised.
  bool Await(KeyBuffer* keys, int timeout_ms);
  // Whether the terminal has 80 x 25 cells; if not, says the size it needs
  // and waits until it has them, Esc ending the program.
  void AwaitSize();
  bool LargeEnough(int& columns, int& rows) const;
  // Sets raw keys and writes the taking sequence; false when the terminal
  // takes no settings.
  bool Take(std::string& reason);
  // Writes the giving-back sequence and the saved settings.
  void GiveBack();
  // Gives the terminal back, stops as asked, and takes it again when
  // continued, the whole screen drawn anew.
  void StopAndResume();
  // Writes `bytes`, waiting at most `wait_ms` while the terminal takes
  // nothing, and not past the interrupt unless `past_interrupt`.
  void Write(std::string_view bytes, bool past_interrupt = false);
  void Restore();

  TerminalSettings settings_;
  Fd tty_;  // the terminal, opened by us
  JobSignals signals_;
  termios saved_{};
  bool taken_ = false;
  bool resize_seen_ = false;
  bool write_cut_ = false;  // the last write was cut, maybe in a sequence
  // While the terminal is given back after a signal: when its wait ends.
  std::int64_t give_back_until_us_ = 0;
  TermKeyDecoder decoder_;
  std::int64_t escape_since_us_ = 0;  // when held-back bytes arrived
  const Display* display_ = nullptr;
  std::optional<TermLooks> shown_;
  std::uint64_t shown_generation_ = 0;
  std::array<std::uint8_t, 16> shown_palette_{};
  std::int64_t presented_us_ = 0;
};

}  // namespace chirovista
