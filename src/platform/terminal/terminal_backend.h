// The terminal backend: the screen drawn in an ANSI terminal's 80 x 25
// cells (text as text, the picture in braille patterns), keys read raw as
// they are typed, tones as the terminal's bell. For SSH and the console.
// The terminal is given back as it was on every way out.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/backend.h"
#include "platform/devices/interrupt.h"
#include "platform/host/fd.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/terminal_screen.h"

namespace chirovista {

struct TerminalSettings {
  bool mute = false;
  TermColours colours = TermColours::k16;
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

  // Takes the terminal (raw keys, the alternate screen, no cursor), and
  // waits until it is at least 80 x 25; false without a terminal.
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
  void Write(std::string_view bytes);
  void Restore();

  TerminalSettings settings_;
  Fd tty_;      // the terminal, opened by us
  Fd resized_;  // a signalfd for SIGWINCH
  termios saved_{};
  bool taken_ = false;
  bool resize_seen_ = false;
  TermKeyDecoder decoder_;
  std::int64_t escape_since_us_ = 0;  // when held-back bytes arrived
  const Display* display_ = nullptr;
  std::optional<TermScreen> shown_;
  std::uint64_t shown_generation_ = 0;
  std::array<std::uint8_t, 16> shown_palette_{};
  std::int64_t presented_us_ = 0;
};

}  // namespace chirovista
