// The program's waits on descriptors: each ends at once when the program
// is asked to stop (the Interrupt), so that no wait outlasts a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/devices/interrupt.h"
#include "platform/host/fd.h"

namespace chirovista {

// How a wait for a descriptor ended.
enum class WaitResult { kReady, kTimedOut, kInterrupted };

// Waits until `fd` has one of `events` (poll flags), `timeout_ms` passes
// (-1: no limit) or `interrupt` (may be null) is raised.
WaitResult WaitForFd(int fd, short events, int timeout_ms,
                     const Interrupt* interrupt);

// An Interrupt whose descriptor (an eventfd) becomes readable when it is
// raised, so that a wait in poll() ends at once. Falls back to the flag
// alone when no eventfd can be made.
class WakingInterrupt final : public Interrupt {
 public:
  WakingInterrupt();
  int fd() const override { return fd_.get(); }

 private:
  void Wake() override;
  Fd fd_;
};

// Writes all of `text` to `fd`, waiting while it takes nothing, unless
// `interrupt` (may be null) is raised: from then on, what `fd` does not take
// at once is dropped. So a stalled reader never outlasts a signal. False when
// not all was written.
bool WriteUnlessInterrupted(int fd, std::string_view text,
                            const Interrupt* interrupt);

// How a WriteAll went: the bytes that went out, and why the rest did not
// (errno; EAGAIN when the descriptor took nothing for the whole timeout or
// the interrupt was raised).
struct Written {
  std::size_t bytes = 0;
  int error = 0;
  bool interrupted = false;
  bool whole() const { return error == 0; }
};

// Writes all of `bytes` to `fd`, retrying a write a signal cut short; when
// `fd` takes nothing (non-blocking), waits up to `timeout_ms` (-1: no limit)
// for it, unless `interrupt` (may be null) is raised.
Written WriteAll(int fd, std::span<const std::uint8_t> bytes, int timeout_ms,
                 const Interrupt* interrupt);

// Makes an eventfd readable (adds one to it).
void SignalEventFd(int fd);

}  // namespace chirovista
