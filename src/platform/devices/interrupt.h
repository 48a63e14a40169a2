// How the program is asked to stop from outside: a flag read at every key
// read and, where the host can give one, a descriptor that blocking waits
// watch.
#pragma once

#include <atomic>

#include "platform/devices/run_control.h"

namespace chirovista {

// What a blocking wait looks at to end early. This one is a flag alone (the
// browser has nothing to watch); the host's WakingInterrupt adds the
// descriptor.
class Interrupt {
 public:
  Interrupt() = default;
  virtual ~Interrupt() = default;
  Interrupt(const Interrupt&) = delete;
  Interrupt& operator=(const Interrupt&) = delete;

  // The first signal that asked the program to stop; 0 while none did.
  int signal() const { return signal_.load(); }
  // Readable from the first Raise on, and for good; -1 if there is none.
  virtual int fd() const { return -1; }
  // Records `number` unless a signal came before it. Safe from any thread.
  void Raise(int number) {
    int expected = 0;
    if (signal_.compare_exchange_strong(expected, number)) Wake();
  }

 protected:
  // Runs once, on the thread of the first Raise.
  virtual void Wake() {}

 private:
  std::atomic<int> signal_{0};
};

// 129, 130, 131 or 143 for SIGHUP, SIGINT, SIGQUIT and SIGTERM: the
// shell's 128 + N.
int ExitStatusOfSignal(int number);

// The end of a program that `number` asked to stop.
ProgramEnd EndBySignal(int number);

}  // namespace chirovista
