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
  return set;
}

void Signal(int fd) {
  const std::uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// The interrupt that stderr's lines heed, while a SignalWatch lives.
std::atomic<const Interrupt*> stderr_interrupt{nullptr};

void GuardedStderr(std::string_view text) {
  WriteUnlessInterrupted(STDERR_FILENO, text, stderr_interrupt.load());
}

}  // namespace

bool WriteUnlessInterrupted(int fd, std::string_view text,
                            const Interrupt* interrupt) {
  while (!text.empty()) {
    // Once the program is asked to stop, only what is taken at once.
    const bool stopping = interrupt != nullptr && interrupt->signal() != 0;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {-1, POLLIN, 0}};
    if (interrupt != nullptr && !stopping) fds[1].fd = interrupt->fd();
    const int ready = ::poll(fds, 2, stopping ? 0 : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return false;
    }
    if ((fds[0].revents & POLLOUT) == 0) continue;  // raised: look again
    // No more than a pipe takes at once when it says it takes something.
    const std::size_t chunk = std::min<std::size_t>(text.size(), PIPE_BUF);
    const ssize_t n = ::write(fd, text.data(), chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

WakingInterrupt::WakingInterrupt()
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Never read: the descriptor stays readable.
void WakingInterrupt::Wake() {
  if (fd_) Signal(fd_.get());
}

WaitResult WaitForFd(int fd, short events, int timeout_ms,
                     const Interrupt* interrupt) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (interrupt != nullptr && interrupt->signal() != 0) {
      return WaitResult::kInterrupted;
    }
    pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
    if (interrupt != nullptr) fds[1].fd = interrupt->fd();
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      wait_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }
    const int r = ::poll(fds, 2, wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return WaitResult::kReady;  // let the caller's call fail
    if (fds[1].revents != 0) continue;     // the flag is looked at above
    if (fds[0].revents != 0) return WaitResult::kReady;
    if (timeout_ms >= 0 && Clock::now() >= deadline) {
      return WaitResult::kTimedOut;
    }
  }
}

SignalWatch::SignalWatch(std::function<void()> wake, Watching watching)
    : wake_(std::move(wake)) {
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
              "): SIGINT, SIGTERM and SIGHUP end the program at once, "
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
    Signal(stop_fd_.get());
    thread_.join();
  }
}

}  // namespace chirovista
