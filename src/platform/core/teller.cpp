/*
 * Gives a listener the news of the screen in the form it asks for. AtKey and End both lead to the
 * private Tell, which returns early when neither the display's generation nor the count of keys
 * has moved; otherwise the narrator works out the news and the listener is called, even with no
 * lines to say.
 */
#include "platform/core/teller.h"

#include <utility>

#include "platform/ega/screen_text.h"

namespace chirovista {

std::string EndedLine(std::string_view reason) {
  if (reason.empty()) return "The program ended.";
  return "The program ended: " + std::string(reason) + ".";
}

std::vector<std::string> LinesInForm(const std::vector<std::string>& lines,
                                     LineForm form) {
  std::vector<std::string> formed;
  formed.reserve(lines.size());
  for (const std::string& line : lines)
    formed.push_back(LineInForm(line, form));
  return formed;
}

Teller::Teller(Listener& listener, std::vector<ScreenPicture> pictures)
    : listener_(listener), narrator_(std::move(pictures)) {}

void Teller::Tell(const Display& display, const KeyBuffer* keys) {
  // Without a key buffer the last count stands in for the new one, so the display's generation
  // alone decides whether there is something to tell.
  const std::uint64_t heard = keys != nullptr ? keys->left() : told_heard_;
  if (display.generation() == told_generation_ && heard == told_heard_) {
    return;
  }
  told_generation_ = display.generation();
  told_heard_ = heard;
  const std::string text = ScreenText(display);
  const Telling telling =
      keys != nullptr ? narrator_.Tell(text, *keys) : narrator_.Tell(text);
  listener_.Tell(telling, LinesInForm(telling.Said(), listener_.form()));
}

void Teller::AtKey(const Display& display, const KeyBuffer& keys) {
  Tell(display, &keys);
}

void Teller::End(int /*n*/, const Display& display) { Tell(display, nullptr); }

void Teller::Ended(std::string_view reason) {
  listener_.Ended(LineInForm(EndedLine(reason), listener_.form()));
}

}  // namespace chirovista
