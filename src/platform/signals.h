// SIGINT and SIGTERM, turned from asynchronous signals into a flag the
// program reads at its next key read, so that it ends through its own
// clean-up. A thread waits for them; no code runs in a signal handler.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace chirovista {

class SignalWatch {
 public:
  // Blocks the two signals for this thread and every thread made after it;
  // make it before any other thread starts. `wake` runs on the watching
  // thread after the flag is set, to wake a blocked wait.
  explicit SignalWatch(std::function<void()> wake = {});
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  const std::atomic<int>& signal() const { return signal_; }

 private:
  std::atomic<int> signal_{0};
  std::function<void()> wake_;
  std::thread thread_;
};

}  // namespace chirovista
