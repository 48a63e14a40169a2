// SIGINT, SIGTERM and SIGHUP, turned from asynchronous signals into the
// Interrupt that the program reads at its next key read and that every
// blocking wait watches, so that the program ends through its own clean-up.
// A thread waits for them; no code runs in a signal handler.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/devices/interrupt.h"
#include "platform/host/fd.h"

namespace chirovista {

// How a wait for a descriptor ended.
enum class WaitResult { kReady, kTimedOut, kInterrupted };

// Waits until `fd` has one of `events` (poll flags), `timeout_ms` passes
// (-1: no limit) or `interrupt` (may be null) is raised.
WaitResult WaitForFd(int fd, short events, int timeout_ms,
                     const Interrupt* interrupt);

// An Interrupt whose descriptor (an eventfd) becomes readable when it is
// raised, so that a wait in poll() ends at once. Falls back to the flag
// alone when no eventfd can be made.
class WakingInterrupt final : public Interrupt {
 public:
  WakingInterrupt();
  int fd() const override { return fd_.get(); }

 private:
  void Wake() override;
  Fd fd_;
};

// Writes all of `text` to `fd`, waiting while it takes nothing, unless
// `interrupt` (may be null) is raised: from then on, what `fd` does not take
// at once is dropped. So a stalled reader never outlasts a signal. False when
// not all was written.
bool WriteUnlessInterrupted(int fd, std::string_view text,
                            const Interrupt* interrupt);

class SignalWatch {
 public:
  // Whether the watching thread starts at once or at Start(); signals that
  // come before it starts wait for it.
  enum class Watching { kNow, kLater };
  // Blocks the signals for this thread and every thread made after it; make
  // it before any other thread starts. While it lives, stderr's lines are
  // written with WriteUnlessInterrupted. `wake` runs on the watching thread
  // after the interrupt is raised, to wake a blocked wait.
  explicit SignalWatch(std::function<void()> wake = {},
                       Watching watching = Watching::kNow);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  const Interrupt& interrupt() const { return interrupt_; }
  // Starts the watching thread, unless it runs or signals cannot be
  // watched.
  void Start();

 private:
  // Leaves the signals as they were when they cannot be watched, and says
  // so.
  void GiveUp(const sigset_t& set, const std::string& why);
  void StartWatching();

  WakingInterrupt interrupt_;
  std::function<void()> wake_;
  Fd signal_fd_;
  Fd stop_fd_;  // written by the destructor: the thread's way out
  std::thread thread_;
};

}  // namespace chirovista
