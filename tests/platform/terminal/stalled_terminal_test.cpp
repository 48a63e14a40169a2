// A terminal that stops reading (a frozen window, a suspended ssh, Ctrl+S)
// must not keep the program from ending when it is asked to.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "support/child.h"

namespace chirovista::testing {
namespace {

int Readable(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

TEST(StalledTerminal, ASignalEndsTheProgramWhileItsOutputWaits) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(CHIROVISTA_BINARY, CHIROVISTA_BINARY, "--terminal",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  // Nothing is read from the terminal, whose size keeps changing: each
  // change draws the screen anew, until the terminal holds no more and the
  // program waits to write the rest.
  for (int i = 0; i < 40; ++i) {
    const winsize size{static_cast<unsigned short>(i % 2 == 0 ? 25 : 30),
                       static_cast<unsigned short>(i % 2 == 0 ? 80 : 100), 0,
                       0};
    ::ioctl(master, TIOCSWINSZ, &size);
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  int last = -1;
  auto stalled_since = std::chrono::steady_clock::now();
  const bool stalled = WaitUntil([&] {
    const int now = Readable(master);
    if (now != last) {
      last = now;
      stalled_since = std::chrono::steady_clock::now();
      return false;
    }
    return now > 0 && std::chrono::steady_clock::now() - stalled_since >
                          std::chrono::milliseconds(150);
  });
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended";
  EXPECT_TRUE(stalled) << last << " bytes waiting";
  // At once: not when the wait for the terminal to take output (2 s) is
  // over.
  ::kill(pid, SIGTERM);
  const bool ended =
      WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                std::chrono::milliseconds(500));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(master);
  EXPECT_TRUE(ended) << "still writing to the terminal after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
}

}  // namespace
}  // namespace chirovista::testing
