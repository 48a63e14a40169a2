// What every edition says of the screen, for a listener who cannot see it:
// at each wait the rows that changed (every row of a new screen, after the
// name of the picture it shows), or, when a key changed nothing, a sign
// that the key was heard. The plain line mode prints it, the page's live
// region shows it, the window speaks it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/screen_news.h"
#include "platform/core/text_form.h"
#include "platform/devices/keys.h"

namespace chirovista {

// A screen whose rows hold `words` shows the picture called `name`.
struct ScreenPicture {
  std::string words;
  std::string name;
};

// What a wait has to say.
struct Telling {
  WordRows rows;        // the screen's rows of words, as a text view shows
  std::string picture;  // the name of the picture shown; empty: none known
  // The title of the screen that shows it (a menu's); empty: none known.
  std::string screen_title;
  bool new_screen = false;
  // The rows that changed, every row of a new screen, or the sign for a key
  // that changed nothing; empty when there is nothing new. The row that
  // asks for a key comes last, where the reader is left.
  std::vector<std::string> news;
  // The words of the row that asks for a key, and its row (from 1); 0:
  // the screen has no words.
  std::string asking;
  int asking_row = 0;
  // The sign for a key that changed nothing, when news is only that.
  std::string sign;

  // The lines to say, in order: the picture's name first on a new screen.
  std::vector<std::string> Said() const;
  // The whole screen, as if it were new: for one who starts to listen.
  std::vector<std::string> Whole() const;
};

// The sign for `key`, which changed nothing on the screen: "1 already
// taken" for the digit of a menu's option picked already (`taken`), else
// "NAME ignored".
std::string UnheededKeySign(const Key& key, bool taken);

// How a key is said: "Enter", "Space", "F1", "A", "é".
std::string SpokenKeyName(const Key& key);

class Narrator {
 public:
  explicit Narrator(std::vector<ScreenPicture> pictures = {});

  // What to say at a wait, from the screen's text as the trace reads it;
  // the keys that left `keys` (read or cleared) since the last telling are
  // the keys heard.
  Telling Tell(std::string_view screen_text, const KeyBuffer& keys);
  // The same, with no key heard since the last telling.
  Telling Tell(std::string_view screen_text);

 private:
  // The keys heard given: how many ever (KeyBuffer::left), and the last.
  Telling Tell(std::string_view screen_text, std::uint64_t heard,
               const Key& last_heard);

  std::vector<ScreenPicture> pictures_;
  WordRows said_;
  std::uint64_t heard_ = 0;  // KeyBuffer::left() at the last telling
};

}  // namespace chirovista
