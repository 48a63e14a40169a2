// The trace of a run: the screen at every idle point and a log of events.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/keys.h"
#include "platform/ega/display.h"

namespace chirovista {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // The screen at idle point (or end of run) number n, counted from 1.
  virtual void Screen(int n, const Display& display) = 0;
  // One line of the events log, without its line end.
  virtual void Event(std::string_view line) = 0;
  // The screen at the end of the run, numbered after the last idle point:
  // a screen no one waits at.
  virtual void End(int n, const Display& display) { Screen(n, display); }
  // Where the program looks for a key: at every idle point, before its
  // screen, and where it reads a key typed ahead, which no idle point
  // comes before. `keys` holds what it has heard so far.
  virtual void AtKey(const Display& /*display*/, const KeyBuffer& /*keys*/) {}
};

// Several sinks as one, each told in turn, in their order.
class TraceSinks : public TraceSink {
 public:
  // The null ones are left out; none is owned.
  TraceSinks(std::initializer_list<TraceSink*> sinks);

  void Screen(int n, const Display& display) override;
  void Event(std::string_view line) override;
  void End(int n, const Display& display) override;
  void AtKey(const Display& display, const KeyBuffer& keys) override;

 private:
  std::vector<TraceSink*> sinks_;
};

// Numbers the idle points of a run and records each, with the events
// between them, in a sink; with no sink it only counts.
class RunTrace {
 public:
  explicit RunTrace(TraceSink* sink) : sink_(sink) {}

  // One line of the events log.
  void Event(std::string_view line);
  // The next idle point: its "idle N" line, the look for a key, then its
  // screen.
  void Idle(const Display& display, const KeyBuffer& keys);
  // A key typed ahead is about to be read.
  void AtKey(const Display& display, const KeyBuffer& keys);
  // The screen at the end of the run, numbered after the last idle point.
  void End(const Display& display);

  int idle_count() const { return idle_count_; }

 private:
  TraceSink* sink_;  // not owned; may be null
  int idle_count_ = 0;
};

}  // namespace chirovista
