#include "platform/terminal/job_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace chirovista {
namespace {

sigset_t JobSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

}  // namespace

void BlockJobSignals() {
  const sigset_t set = JobSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

JobSignals::JobSignals() {
  const sigset_t set = JobSet();
  fd_.reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

JobSignals::Seen JobSignals::Take() {
  Seen seen;
  signalfd_siginfo info{};
  while (fd_ && ::read(fd_.get(), &info, sizeof info) ==
                    static_cast<ssize_t>(sizeof info)) {
    const auto number = static_cast<int>(info.ssi_signo);
    seen.resized = seen.resized || number == SIGWINCH;
    seen.stop = seen.stop || number == SIGTSTP;
    seen.resumed = seen.resumed || number == SIGCONT;
  }
  return seen;
}

void StopLikeSigtstp() {
  // Sent again while blocked, then let through in this thread alone: its
  // default action stops every thread, until SIGCONT.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::kill(::getpid(), SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
}

}  // namespace chirovista
