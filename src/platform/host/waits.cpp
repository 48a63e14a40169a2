#include "platform/host/waits.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

namespace chirovista {

void SignalEventFd(int fd) {
  const std::uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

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
  if (fd_) SignalEventFd(fd_.get());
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

Written WriteAll(int fd, std::span<const std::uint8_t> bytes, int timeout_ms,
                 const Interrupt* interrupt) {
  Written written;
  while (written.bytes < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.data() + written.bytes, bytes.size() - written.bytes);
    if (n > 0) {
      written.bytes += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const WaitResult waited = WaitForFd(fd, POLLOUT, timeout_ms, interrupt);
      if (waited == WaitResult::kReady) continue;
      written.interrupted = waited == WaitResult::kInterrupted;
      written.error = EAGAIN;
      return written;
    }
    // A write that takes nothing without an error has no room left.
    written.error = n == 0 ? ENOSPC : errno;
    return written;
  }
  return written;
}

}  // namespace chirovista
