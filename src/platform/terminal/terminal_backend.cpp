#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/devices/message.h"
#include "platform/devices/run_control.h"
#include "platform/ega/screen_text.h"
#include "platform/host/waits.h"

namespace chirovista {
namespace {

// `text` in lines of at most `width` characters, broken between words; a
// word longer than a line is cut into lines of its own.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  const auto most = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > most) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > most) {
      if (!line.empty()) lines.push_back(line);
      lines.push_back(word.substr(0, most));
      word.erase(0, most);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// While the program draws, the terminal is brought up to date this often.
constexpr std::int64_t kDrawIntervalUs = 50'000;
// A terminal that takes no output for this long is not waited for.
constexpr int kWriteWaitMs = 2000;
// After a signal, the giving back is waited for this long in all: output
// stopped by flow control flows again at once, and a stalled link must not
// hold up the end the signal asked for.
constexpr int kGiveBackAfterSignalMs = 250;

std::int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TerminalBackend::TerminalBackend(TerminalSettings settings)
    : settings_(std::move(settings)) {}

TerminalBackend::~TerminalBackend() { Restore(); }

bool TerminalBackend::OpenGraphics(std::string& reason) {
  if (taken_) return true;
  tty_.reset(::open(settings_.device.c_str(),
                    O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!tty_) {
    reason = "no terminal to draw in: " + settings_.device + ": " +
             std::strerror(errno);
    return false;
  }
  if (!Take(reason)) {
    tty_.reset();
    return false;
  }
  // Lines on stderr would land on the screen: they wait for the end.
  if (::isatty(STDERR_FILENO) != 0) HoldStderrLines(true);
  AwaitSize();
  return true;
}

bool TerminalBackend::Take(std::string& reason) {
  if (::tcgetattr(tty_.get(), &saved_) != 0) {
    reason = "no terminal to draw in: " + settings_.device + ": " +
             std::strerror(errno);
    return false;
  }
  termios raw = saved_;
  // Keys as they are typed, unechoed, bytes as they are. Ctrl+C stays the
  // interrupt; Ctrl+Z and Ctrl+\ come to the program as keys.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
                                        INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (::tcsetattr(tty_.get(), TCSANOW, &raw) != 0) {
    reason = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return false;
  }
  taken_ = true;
  const TermCaps& caps = settings_.caps;
  Write(caps.enter_screen + caps.hide_cursor + caps.wrap_off + caps.plain +
        caps.clear);
  shown_.reset();
  return true;
}

void TerminalBackend::GiveBack() {
  const TermCaps& caps = settings_.caps;
  // Output stopped (a tcflow from elsewhere, or Ctrl+S before the program
  // took the terminal) would hold the giving back: it flows again, and what
  // a stalled link does not take in a while is dropped.
  ::tcflow(tty_.get(), TCOON);
  const Interrupt* interrupt = settings_.interrupt;
  give_back_until_us_ =
      interrupt != nullptr && interrupt->signal() != 0
          ? SteadyUs() + std::int64_t{kGiveBackAfterSignalMs} * 1000
          : 0;
  // The program's screen is cleared first: a terminal without an alternate
  // screen, or one that ignores it (GNU screen without altscreen), shows
  // the shell a clean screen; on the alternate screen it is not seen.
  Write(caps.plain + caps.wrap_on + caps.show_cursor + caps.clear +
            caps.leave_screen,
        true);
  give_back_until_us_ = 0;
  ::tcsetattr(tty_.get(), TCSANOW, &saved_);
}

void TerminalBackend::Restore() {
  if (!taken_) return;
  taken_ = false;
  GiveBack();
  HoldStderrLines(false);
  tty_.reset();
  shown_.reset();
}

void TerminalBackend::StopAndResume() {
  GiveBack();
  taken_ = false;
  StopLikeSigtstp();
  signals_.Take();  // the SIGCONT that woke the program
  std::string reason;
  if (!Take(reason)) throw ProgramEnd{kExitFatal, reason};
  AwaitSize();
}

void TerminalBackend::CloseGraphics() {
  if (display_ != nullptr) Present(*display_);
  Restore();
}

void TerminalBackend::Write(std::string_view bytes, bool past_interrupt) {
  const Interrupt* interrupt = past_interrupt ? nullptr : settings_.interrupt;
  if (write_cut_ && tty_) {
    // A sequence cut short before is cancelled (CAN), so that it swallows
    // nothing of these bytes.
    write_cut_ = false;
    Write("\x18", past_interrupt);
  }
  while (tty_ && !bytes.empty()) {
    const ssize_t n = ::write(tty_.get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A terminal that stops taking output (flow control, a stalled
    // connection) is waited for a while, never past a signal unless asked.
    int wait_ms = kWriteWaitMs;
    if (give_back_until_us_ != 0) {
      wait_ms = static_cast<int>(
          std::max<std::int64_t>(0, (give_back_until_us_ - SteadyUs()) / 1000));
    }
    if (n < 0 && errno == EAGAIN &&
        WaitForFd(tty_.get(), POLLOUT, wait_ms, interrupt) ==
            WaitResult::kReady) {
      continue;
    }
    write_cut_ = true;
    return;  // gone (hung up) or stuck: the rest is not shown
  }
}

bool TerminalBackend::LargeEnough(int& columns, int& rows) const {
  winsize size{};
  if (::ioctl(tty_.get(), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    columns = Display::kColumns;  // a terminal that does not say is trusted
    rows = Display::kRows;
    return true;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return columns >= Display::kColumns && rows >= Display::kRows;
}

void TerminalBackend::AwaitSize() {
  int columns = 0;
  int rows = 0;
  bool said = false;
  while (taken_ && !LargeEnough(columns, rows)) {
    const TermCaps& caps = settings_.caps;
    // Each sentence wrapped at the terminal's width, which may be narrow.
    std::string out = caps.plain + caps.clear;
    int row = 0;
    for (const std::string& sentence :
         {std::string("CHIROVISTA needs a terminal of 80 x 25"),
          "this one is " + std::to_string(columns) + " x " +
              std::to_string(rows) + ": make it larger",
          std::string("(Esc quits)")}) {
      for (const std::string& line : WrapWords(sentence, columns)) {
        out += caps.MoveTo(row++, 0) + line;
      }
    }
    Write(out);
    said = true;
    KeyBuffer keys;
    if (!Await(&keys, -1)) {
      throw EndBySignal(settings_.interrupt->signal());
    }
    while (!keys.empty()) {
      if (keys.TakeWaitText() == std::string(1, kEsc)) {
        throw ProgramEnd{kExitNormal, ""};
      }
    }
  }
  if (said) {
    Write(settings_.caps.plain + settings_.caps.clear);
    shown_.reset();
  }
}

bool TerminalBackend::Await(KeyBuffer* keys, int timeout_ms) {
  if (!taken_) {
    // Without a terminal there is nothing to wait for but the time.
    pollfd idle{-1, POLLIN, 0};
    if (settings_.interrupt != nullptr) idle.fd = settings_.interrupt->fd();
    ::poll(&idle, 1, timeout_ms);
    return settings_.interrupt == nullptr || settings_.interrupt->signal() == 0;
  }
  // Bytes held back for the rest of an escape sequence wait a short while.
  if (decoder_.waiting()) {
    const auto left = kEscapeWaitMs - (SteadyUs() - escape_since_us_) / 1000;
    const int wait = static_cast<int>(std::max<std::int64_t>(left, 0));
    timeout_ms = timeout_ms < 0 ? wait : std::min(timeout_ms, wait);
  }
  pollfd fds[3] = {
      {tty_.get(), POLLIN, 0}, {signals_.fd(), POLLIN, 0}, {-1, POLLIN, 0}};
  if (settings_.interrupt != nullptr) fds[2].fd = settings_.interrupt->fd();
  const int ready = ::poll(fds, 3, timeout_ms);
  if (settings_.interrupt != nullptr && settings_.interrupt->signal() != 0) {
    return false;
  }
  if (ready < 0) return true;
  if ((fds[1].revents & POLLIN) != 0) {
    const JobSignals::Seen seen = signals_.Take();
    if (seen.stop) {
      StopAndResume();
      resize_seen_ = true;  // the size may have changed meanwhile
    } else if (seen.resized || seen.resumed) {
      resize_seen_ = true;  // continued from elsewhere: drawn anew
    }
  }
  if ((fds[0].revents & POLLIN) != 0) {
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(tty_.get(), buffer, sizeof buffer)) > 0) {
      if (!decoder_.waiting()) escape_since_us_ = SteadyUs();
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      throw EndBySignal(SIGHUP);  // the terminal is gone
    }
  } else if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
    throw EndBySignal(SIGHUP);
  }
  const bool complete =
      decoder_.waiting() &&
      SteadyUs() - escape_since_us_ >= std::int64_t{kEscapeWaitMs} * 1000;
  for (const Key& key : decoder_.Take(complete)) {
    if (keys != nullptr) keys->Push(key);
  }
  return true;
}

void TerminalBackend::Present(const Display& display, bool all) {
  display_ = &display;
  if (!taken_) return;
  if (resize_seen_) {
    resize_seen_ = false;
    AwaitSize();
    all = true;
  }
  if (all) shown_.reset();
  if (shown_ && display.generation() == shown_generation_ &&
      display.palette() == shown_palette_) {
    return;
  }
  const TermCaps& caps = settings_.caps;
  TermLooks next =
      LooksOf(ReadTermScreen(display, caps.picture), PaletteOf(display), caps);
  const std::string paint = PaintTerm(shown_ ? &*shown_ : nullptr, next, caps);
  Write(paint);
  // What a cut paint left on the terminal is not known: all of it next.
  if (write_cut_) {
    shown_.reset();
  } else {
    shown_ = std::move(next);
  }
  shown_generation_ = display.generation();
  shown_palette_ = display.palette();
  presented_us_ = SteadyUs();
}

void TerminalBackend::Pump(const Display& display, KeyBuffer& keys) {
  display_ = &display;
  if (!taken_) return;
  Await(&keys, 0);
  // An ESC held to tell it from a sequence is told now, at most its short
  // hold later: a key typed ahead (an Esc right after a pick) is then
  // there when the program looks, as in every other edition.
  if (decoder_.waiting()) Await(&keys, -1);
  if (SteadyUs() - presented_us_ >= kDrawIntervalUs) Present(display);
}

void TerminalBackend::WaitForInput(const Display& display, KeyBuffer& keys) {
  Present(display);
  while (keys.empty()) {
    if (!Await(&keys, -1)) return;  // the platform ends the run
    if (resize_seen_) Present(display, true);
  }
}

std::int64_t TerminalBackend::NowUs() { return SteadyUs(); }

void TerminalBackend::SleepUntilUs(std::int64_t when_us, const Display& display,
                                   KeyBuffer& keys) {
  Present(display);
  for (std::int64_t now = SteadyUs(); now < when_us; now = SteadyUs()) {
    const int left_ms = static_cast<int>((when_us - now + 999) / 1000);
    if (!Await(&keys, left_ms)) return;
    if (resize_seen_) Present(display, true);
  }
}

void TerminalBackend::StartTone(int /*freq_hz*/, std::int64_t /*duration_us*/) {
  if (!settings_.mute && taken_) Write("\a");
}

void TerminalBackend::ShowTextScreen(const Display& display) {
  // Never in graphics: the program's text screen as plain lines.
  std::string out;
  for (const std::string& line : PlainScreenLines(display)) out += line + "\n";
  WriteUnlessInterrupted(STDOUT_FILENO, out, settings_.interrupt);
}

}  // namespace chirovista
