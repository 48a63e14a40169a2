#include "platform/signals.h"

#include <pthread.h>

#include <csignal>

namespace chirovista {
namespace {

sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR1);  // our own: stops the watching thread
  return set;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> wake) : wake_(std::move(wake)) {
  const sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  thread_ = std::thread([this, set] {
    for (;;) {
      int number = 0;
      if (sigwait(&set, &number) != 0) continue;
      if (number == SIGUSR1) return;
      int expected = 0;
      signal_.compare_exchange_strong(expected, number);
      if (wake_) wake_();
    }
  });
}

SignalWatch::~SignalWatch() {
  pthread_kill(thread_.native_handle(), SIGUSR1);
  thread_.join();
}

}  // namespace chirovista
