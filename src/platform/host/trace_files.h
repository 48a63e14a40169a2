// The trace as files in a directory: pictures, screen texts, the events log.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/devices/trace.h"
#include "platform/ega/display.h"

namespace chirovista {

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
