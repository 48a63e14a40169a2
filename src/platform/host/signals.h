// SIGINT, SIGTERM, SIGHUP and SIGQUIT, turned from asynchronous signals into
// the Interrupt that the program reads at its next key read and that every
// blocking wait watches, so that the program ends through its own clean-up.
// A thread waits for them; no code runs in a signal handler.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/host/fd.h"
#include "platform/host/waits.h"

namespace chirovista {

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
