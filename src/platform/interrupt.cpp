#include "platform/interrupt.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#if defined(__linux__)
#include <sys/eventfd.h>
#endif

namespace chirovista {
namespace {

#if defined(__linux__)
int MakeFd() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
#else
// Where no descriptor can be watched (the browser), the flag alone serves.
int MakeFd() { return -1; }
#endif

}  // namespace

Interrupt::Interrupt() : fd_(MakeFd()) {}

Interrupt::~Interrupt() {
  if (fd_ >= 0) ::close(fd_);
}

void Interrupt::Raise(int number) {
  int expected = 0;
  if (signal_.compare_exchange_strong(expected, number) && fd_ >= 0) {
    const std::uint64_t one = 1;  // never read: it stays readable
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
}

int ExitStatusOfSignal(int number) { return 128 + number; }

ProgramEnd EndBySignal(int number) {
  const char* what = number == SIGINT   ? "interrupted"
                     : number == SIGHUP ? "hung up"
                                        : "terminated";
  return ProgramEnd{ExitStatusOfSignal(number), what};
}

}  // namespace chirovista
