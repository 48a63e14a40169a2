// The signals a program that takes a terminal must answer itself: a resize
// (SIGWINCH), a stop asked from the keyboard or outside (SIGTSTP) and the
// continue after it (SIGCONT). main blocks them in every thread before any
// starts, so they wait in a signalfd for the backend's next wait.
#pragma once

#include <csignal>

#include "platform/host/fd.h"

namespace chirovista {

// Blocks SIGWINCH, SIGTSTP and SIGCONT in this thread and the threads made
// after it; SIGCONT still continues a stopped program.
void BlockJobSignals();

class JobSignals {
 public:
  JobSignals();
  // Readable when a signal waits; -1 when none can be read (then a stop
  // is ignored and a resize seen at the next paint).
  int fd() const { return fd_.get(); }

  struct Seen {
    bool resized = false;
    bool stop = false;
    bool resumed = false;
  };
  // Takes the signals that wait.
  Seen Take();

 private:
  Fd fd_;
};

// Stops the program as SIGTSTP does by default, so the shell sees a job
// stopped from the terminal; returns once it is continued.
void StopLikeSigtstp();

}  // namespace chirovista
