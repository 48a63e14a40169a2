// Whether the desktop says a screen reader runs: its accessibility bus's
// ScreenReaderEnabled, read over the session bus at start and followed
// while the program runs, on a thread of its own that sleeps until the
// bus says something.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/host/fd.h"

namespace chirovista {

// Whether the desktop's accessibility bus runs now (org.a11y.Bus answers
// with its address on the session bus); it is not started for the asking.
bool AccessibilityBusRuns();

class ScreenReaderWatch {
 public:
  // Reads the setting now; `changed` is called on the watch's thread each
  // time the desktop changes it. Without a session bus it stays false.
  explicit ScreenReaderWatch(void (*changed)());
  ~ScreenReaderWatch();
  ScreenReaderWatch(const ScreenReaderWatch&) = delete;
  ScreenReaderWatch& operator=(const ScreenReaderWatch&) = delete;

  bool enabled() const { return enabled_.load(); }

 private:
  struct Bus;
  void Follow();

  void (*changed_)();
  std::atomic<bool> enabled_{false};
  std::unique_ptr<Bus> bus_;
  Fd stop_fd_;  // written to end the watch
  std::thread thread_;
};

}  // namespace chirovista
