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
  // Nothing is read from the terminal: the title screen alone fills what
  // the terminal holds, and the program waits to write the rest.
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
                          std::chrono::milliseconds(500);
  });
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended";
  EXPECT_TRUE(stalled) << last << " bytes waiting";
  ::kill(pid, SIGTERM);
  const bool ended = WaitUntil(
      [&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
      std::chrono::seconds(3));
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
