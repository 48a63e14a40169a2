// The signal watch, where it cannot watch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/signals.h"

namespace chirovista {
namespace {

// A child a library forks while the signals are watched (a server it starts)
// can be ended with them like any process, during and after the watch.
TEST(SignalWatch, ForkedChildrenAnswerTheWatchedSignals) {
  const SignalWatch watch(nullptr, SignalWatch::Watching::kNow);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGTERM ends it, unless it came blocked: then the alarm does.
    alarm(10);
    for (;;) pause();
  }
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_EQ(sigismember(&blocked, SIGTERM), 1) << "the parent's own stays";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// Signals that cannot be watched (no descriptor left for the signalfd) keep
// their own effect, and the program says so: nobody would read them.
TEST(SignalWatch, WhenItCannotWatchTheSignalsEndTheProgram) {
#if defined(CHIROVISTA_SANITIZED)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own for "
                  "its checks (a pipe to probe memory), which this test "
                  "takes away";
#endif
  int err_pipe[2];
  ASSERT_EQ(::pipe(err_pipe), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err_pipe[1], STDERR_FILENO);
    // No new descriptor can be made from here on.
    const int lowest_free = ::dup(0);
    ::close(lowest_free);
    const rlimit none{static_cast<rlim_t>(lowest_free),
                      static_cast<rlim_t>(lowest_free)};
    ::setrlimit(RLIMIT_NOFILE, &none);
    SignalWatch watch;
    ::raise(SIGTERM);
    ::usleep(500'000);
    ::_exit(0);  // the signal was not heard
  }
  ::close(err_pipe[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  char said[512] = {};
  const ssize_t n = ::read(err_pipe[0], said, sizeof said - 1);
  ::close(err_pipe[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_GT(n, 0);
  EXPECT_NE(std::string(said).find("chirovista: cannot watch for signals"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace chirovista
