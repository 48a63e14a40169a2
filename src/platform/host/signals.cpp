#include "platform/host/signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/devices/message.h"

namespace chirovista {
namespace {

sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGQUIT);
  return set;
}

// The interrupt that stderr's lines heed, while a SignalWatch lives.
std::atomic<const Interrupt*> stderr_interrupt{nullptr};

void GuardedStderr(std::string_view text) {
  WriteUnlessInterrupted(STDERR_FILENO, text, stderr_interrupt.load());
}

// A process a library forks (a server it starts for us) answers these
// signals as any process does: their blocking is this program's own.
void UnblockInChild() {
  const sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> wake, Watching watching)
    : wake_(std::move(wake)) {
  static const int forks_unblock =
      pthread_atfork(nullptr, nullptr, &UnblockInChild);
  (void)forks_unblock;
  const sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal_fd_.reset(::signalfd(-1, &set, SFD_CLOEXEC));
  stop_fd_.reset(::eventfd(0, EFD_CLOEXEC));
  stderr_interrupt.store(&interrupt_);
  SetStderrWriter(&GuardedStderr);
  if (!signal_fd_ || !stop_fd_ || interrupt_.fd() < 0) {
    GiveUp(set, std::strerror(errno));
    return;
  }
  if (watching == Watching::kNow) Start();
}

void SignalWatch::Start() {
  if (thread_.joinable() || !signal_fd_) return;
  try {
    StartWatching();
  } catch (const std::system_error& error) {
    GiveUp(WatchedSignals(), error.what());
  }
}

void SignalWatch::GiveUp(const sigset_t& set, const std::string& why) {
  // Nobody would read them: they keep their own effect, ending the program
  // at once.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  signal_fd_.reset();
  stop_fd_.reset();
  SayOnStderr("cannot watch for signals (" + why +
              "): SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program at once, "
              "without its clean-up");
}

void SignalWatch::StartWatching() {
  thread_ = std::thread([this] {
    for (;;) {
      pollfd fds[2] = {{signal_fd_.get(), POLLIN, 0},
                       {stop_fd_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      signalfd_siginfo info{};
      if (::read(signal_fd_.get(), &info, sizeof info) !=
          static_cast<ssize_t>(sizeof info)) {
        continue;
      }
      interrupt_.Raise(static_cast<int>(info.ssi_signo));
      if (wake_) wake_();
    }
  });
}

SignalWatch::~SignalWatch() {
  SetStderrWriter(nullptr);
  stderr_interrupt.store(nullptr);
  if (thread_.joinable()) {
    SignalEventFd(stop_fd_.get());
    thread_.join();
  }
}

}  // namespace chirovista
