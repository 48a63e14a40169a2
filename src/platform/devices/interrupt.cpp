#include "platform/devices/interrupt.h"

#include <csignal>

namespace chirovista {

// The statuses the program documents, as the shell gives them (128 + N):
// each named one from its constant, any other signal by the rule.
static_assert(kExitSighup == 128 + SIGHUP && kExitSigint == 128 + SIGINT &&
              kExitSigquit == 128 + SIGQUIT && kExitSigterm == 128 + SIGTERM);

int ExitStatusOfSignal(int number) {
  switch (number) {
    case SIGHUP:
      return kExitSighup;
    case SIGINT:
      return kExitSigint;
    case SIGQUIT:
      return kExitSigquit;
    case SIGTERM:
      return kExitSigterm;
    default:
      return 128 + number;
  }
}

ProgramEnd EndBySignal(int number) {
  const char* what = number == SIGINT    ? "interrupted"
                     : number == SIGHUP  ? "hung up"
                     : number == SIGQUIT ? "quit"
                                         : "terminated";
  return ProgramEnd{ExitStatusOfSignal(number), what};
}

}  // namespace chirovista
