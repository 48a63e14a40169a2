// How the program is asked to stop from outside: a flag read at every key
// read and a descriptor that blocking waits watch.
#pragma once

#include <atomic>

#include "platform/run_control.h"

namespace chirovista {

// What a blocking wait looks at to end early.
class Interrupt {
 public:
  Interrupt();
  ~Interrupt();
  Interrupt(const Interrupt&) = delete;
  Interrupt& operator=(const Interrupt&) = delete;

  // The first signal that asked the program to stop; 0 while none did.
  int signal() const { return signal_.load(); }
  // Readable from the first Raise on, and for good; -1 if none could be made.
  int fd() const { return fd_; }
  // Records `number` unless a signal came before it. Safe from any thread.
  void Raise(int number);

 private:
  std::atomic<int> signal_{0};
  int fd_ = -1;
};

// 129, 130 or 143 for SIGHUP, SIGINT and SIGTERM; the shell's 128 + N for
// any other.
int ExitStatusOfSignal(int number);

// The end of a program that `number` asked to stop.
ProgramEnd EndBySignal(int number);

}  // namespace chirovista
