// The trace of a run: the screen at every idle point and a log of events.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace chirovista {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // The screen at idle point (or end of run) number n, counted from 1.
  virtual void Screen(int n, const Display& display) = 0;
  // One line of the events log, without its line end.
  virtual void Event(std::string_view line) = 0;
};

// Numbers the idle points of a run and records each, with the events
// between them, in a sink; with no sink it only counts.
class RunTrace {
 public:
  explicit RunTrace(TraceSink* sink) : sink_(sink) {}

  // One line of the events log.
  void Event(std::string_view line);
  // The next idle point: its "idle N" line, then its screen.
  void Idle(const Display& display);
  // The screen at the end of the run, numbered after the last idle point.
  void End(const Display& display);

  int idle_count() const { return idle_count_; }

 private:
  TraceSink* sink_;  // not owned; may be null
  int idle_count_ = 0;
};

// Writes screen-NNNN.png, screen-NNNN.txt and events.log into a directory.
// Files are made new, never through a symbolic link. The first write that
// fails is said once on stderr, and the trace stops there.
class DirectoryTrace : public TraceSink {
 public:
  // Creates the directory if it is missing, removes the trace files of an
  // earlier run (the trace's own names, nothing else) and checks that it
  // takes new files. False with a one-line `error` when it cannot.
  static bool Prepare(const std::string& dir, std::string& error);
  explicit DirectoryTrace(std::string dir);
  ~DirectoryTrace() override;
  DirectoryTrace(const DirectoryTrace&) = delete;
  DirectoryTrace& operator=(const DirectoryTrace&) = delete;

  void Screen(int n, const Display& display) override;
  void Event(std::string_view line) override;

  // Whether a write failed and the trace stopped.
  bool failed() const { return failed_; }

 private:
  void Fail(const std::string& path, int err);

  std::string dir_;
  std::FILE* events_ = nullptr;
  bool failed_ = false;
};

// The name of screen n without its extension, sorting in run order:
// screen-0001 ... screen-9999, then screen-a10000 ... screen-a99999,
// screen-b100000 ..., a letter for each digit past the fourth.
std::string ScreenFileBase(int n);
// Whether `name` is one that a trace writes.
bool IsTraceFileName(std::string_view name);

// The picture as RGB bytes, through the palette, into an open file; false
// when it could not be written.
bool WritePng(std::FILE* file, const Display& display);

}  // namespace chirovista
