// The window's voice: lines said through speech-dispatcher, at the rate
// and in the voice the user set for it there. Its client library is
// loaded when the first voice is made, so that a run that never speaks
// never loads it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace chirovista {

class Voice {
 public:
  // A voice connected to speech-dispatcher; null when none can be had,
  // with the reason in `problem`.
  static std::unique_ptr<Voice> Open(std::string& problem);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // One utterance. A text lets other clients' words through, and a newer
  // text takes the place of one still waiting; a message (a line of the
  // program's on stderr, its end) waits its turn and is never dropped.
  // Safe from any thread.
  enum class Kind { kText, kMessage };
  void Say(std::string_view text, Kind kind = Kind::kText);
  // What is being said and what waits to be, stopped; a no-op when
  // nothing was said since the last stop.
  void Stop();

 private:
  struct Library;
  Voice(const Library& library, void* connection);

  const Library& library_;
  void* connection_;
  std::mutex guard_;
  bool said_ = false;  // since the last stop
};

}  // namespace chirovista
