#include "platform/devices/interrupt.h"

#include <csignal>

namespace chirovista {

int ExitStatusOfSignal(int number) { return 128 + number; }

ProgramEnd EndBySignal(int number) {
  const char* what = number == SIGINT    ? "interrupted"
                     : number == SIGHUP  ? "hung up"
                     : number == SIGQUIT ? "quit"
                                         : "terminated";
  return ProgramEnd{ExitStatusOfSignal(number), what};
}

}  // namespace chirovista
