// What a reader who cannot see the screen is told, and when: at every
// point where the program looks for a key (TraceSink::AtKey), the news of
// the screen in the form its listener takes. Every edition that tells
// (the plain lines, the page's live region, the window's voice) is a
// Listener; the teller is attached to the run beside its file trace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/narrator.h"
#include "platform/core/text_form.h"
#include "platform/devices/backend.h"
#include "platform/devices/trace.h"

namespace chirovista {

// The end of every run, as each edition tells it; with the end's reason
// where one is given.
std::string EndedLine(std::string_view reason = {});

// `lines` in `form`.
std::vector<std::string> LinesInForm(const std::vector<std::string>& lines,
                                     LineForm form);

class Listener {
 public:
  virtual ~Listener() = default;
  // The form its lines are given in.
  virtual LineForm form() const = 0;
  // Where the program looks for a key: `lines` the news in form() (empty:
  // nothing new), `telling` what they were made from.
  virtual void Tell(const Telling& telling,
                    const std::vector<std::string>& lines) = 0;
  // The run is over: `line`, in form(), says so.
  virtual void Ended(const std::string& line) = 0;
};

// An edition's backend, and the listener of its teller: null for an
// edition that tells nothing (its screen is read as it is).
struct EditionBackend {
  std::unique_ptr<Backend> backend;
  Listener* listener = nullptr;
};

class Teller : public TraceSink {
 public:
  Teller(Listener& listener, std::vector<ScreenPicture> pictures);

  void Screen(int /*n*/, const Display& /*display*/) override {}
  void Event(std::string_view /*line*/) override {}
  // What changed on the screen no one waits at; no key is answered there.
  void End(int n, const Display& display) override;
  void AtKey(const Display& display, const KeyBuffer& keys) override;

  // After the run, and after anything it wrote on stderr.
  void Ended(std::string_view reason = {});

 private:
  void Tell(const Display& display, const KeyBuffer* keys);

  Listener& listener_;
  Narrator narrator_;
  // The screen and the keys heard at the last telling: a look for a key
  // with neither changed has nothing to tell.
  std::uint64_t told_generation_ = ~std::uint64_t{0};
  std::uint64_t told_heard_ = ~std::uint64_t{0};
};

}  // namespace chirovista
