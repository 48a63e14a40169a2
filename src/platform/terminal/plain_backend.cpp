#include "platform/terminal/plain_backend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/devices/run_control.h"
#include "platform/ega/screen_text.h"
#include "platform/host/waits.h"

namespace chirovista {
namespace {

std::int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A terminal's Backspace key sends DEL; the program's Backspace is BS.
constexpr unsigned char kDel = 0x7F;

}  // namespace

PlainBackend::PlainBackend(PlainSettings settings)
    : settings_(settings) {
  TakeKeys();
}

void PlainBackend::TakeKeys() {
  // A terminal gives its keys as they are typed, not a line at a time.
  if (::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    termios keys = saved_;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tty_changed_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
  }
}

void PlainBackend::StopAndResume() {
  if (tty_changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  tty_changed_ = false;
  StopLikeSigtstp();
  signals_.Take();  // the SIGCONT that woke the program
  TakeKeys();
}

PlainBackend::~PlainBackend() {
  if (tty_changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

bool PlainBackend::OpenGraphics(std::string& /*reason*/) { return true; }

void PlainBackend::CloseGraphics() {}

bool PlainBackend::Await(KeyBuffer& keys, int timeout_ms) {
  pollfd fds[3] = {{ended_ ? -1 : STDIN_FILENO, POLLIN, 0},
                   {-1, POLLIN, 0},
                   {signals_.fd(), POLLIN, 0}};
  if (settings_.interrupt != nullptr) fds[1].fd = settings_.interrupt->fd();
  const int ready = ::poll(fds, 3, timeout_ms);
  if (settings_.interrupt != nullptr && settings_.interrupt->signal() != 0) {
    return false;
  }
  if ((fds[2].revents & POLLIN) != 0 && signals_.Take().stop) {
    StopAndResume();
  }
  if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
    return true;
  }
  // Readable: one read takes what is there without waiting.
  unsigned char buffer[256];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    ended_ = true;
    return true;
  }
  for (ssize_t i = 0; i < n; ++i) {
    const unsigned char byte = buffer[i];
    const bool lf_after_cr = byte == '\n' && after_cr_;
    after_cr_ = byte == '\r';
    if (lf_after_cr) continue;
    if (byte == '\n' || byte == '\r') {
      keys.Push(Key::Char(kEnter));
    } else if (byte == kDel) {
      keys.Push(Key::Char(kBackspace));
    } else {
      keys.Push(Key::Char(byte));
    }
  }
  return true;
}

void PlainBackend::Write(const std::vector<std::string>& lines, bool close) {
  std::string out;
  for (const std::string& line : lines) {
    if (line_open_) out += '\n';
    out += line;
    line_open_ = true;
  }
  if (close && line_open_) {
    out += '\n';
    line_open_ = false;
  }
  // A reader that stalls holds the program up, but never past a signal.
  if (!out.empty())
    WriteUnlessInterrupted(STDOUT_FILENO, out, settings_.interrupt);
}

void PlainBackend::Tell(const Telling& /*telling*/,
                        const std::vector<std::string>& lines) {
  Write(lines, false);
}

void PlainBackend::Ended(const std::string& line) { Write({line}, true); }

void PlainBackend::Pump(const Display& /*display*/, KeyBuffer& keys) {
  Await(keys, 0);
}

void PlainBackend::WaitForInput(const Display& /*display*/, KeyBuffer& keys) {
  while (keys.empty()) {
    if (ended_) {
      throw ProgramEnd{kExitScriptUsedUp, "standard input has ended"};
    }
    if (!Await(keys, -1)) return;  // the platform ends the run
  }
}

std::int64_t PlainBackend::NowUs() { return SteadyUs(); }

void PlainBackend::SleepUntilUs(std::int64_t when_us,
                                const Display& /*display*/, KeyBuffer& keys) {
  for (std::int64_t now = SteadyUs(); now < when_us; now = SteadyUs()) {
    if (!Await(keys, static_cast<int>((when_us - now + 999) / 1000))) return;
  }
}

}  // namespace chirovista
