#include "platform/core/narrator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/devices/key_script.h"
#include "platform/ega/cp437.h"

namespace chirovista {

std::vector<std::string> Telling::Said() const {
  std::vector<std::string> lines;
  if (news.empty()) return lines;
  if (new_screen && !picture.empty()) lines.push_back(picture);
  lines.insert(lines.end(), news.begin(), news.end());
  return lines;
}

std::string SpokenKeyName(const Key& key) {
  if (!key.extended && key.code >= 'a' && key.code <= 'z') {
    return std::string(1, static_cast<char>(key.code - 'a' + 'A'));
  }
  if (!key.extended && key.code >= 0x80) {
    std::string text;
    AppendUtf8(text, kCp437ToUnicode[key.code]);
    return text;
  }
  // The key script's name, without its braces.
  std::string name = KeyName(key);
  if (name.size() > 2 && name.front() == '{' && name.back() == '}') {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

namespace {

// The signs a voice says as words, with the words.
struct SpokenSign {
  char sign;
  const char* words;
};
constexpr std::array<SpokenSign, 2> kSpokenSigns{{
    {'&', "and"},
    {'#', "number"},
}};

}  // namespace

std::string SpokenLine(std::string_view line) {
  std::string spoken;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto sign =
        std::find_if(kSpokenSigns.begin(), kSpokenSigns.end(),
                     [&](const SpokenSign& s) { return s.sign == line[i]; });
    if (sign == kSpokenSigns.end()) {
      spoken += line[i];
      continue;
    }
    // A word of its own: spaces around it where the line has none.
    if (!spoken.empty() && spoken.back() != ' ') spoken += ' ';
    spoken += sign->words;
    if (i + 1 < line.size() && line[i + 1] != ' ') spoken += ' ';
  }
  return spoken;
}

std::string UnheededKeySign(const Key& key, bool in_menu) {
  if (in_menu && !key.extended && key.code >= '1' && key.code <= '9') {
    return std::string(1, static_cast<char>(key.code)) + " already taken";
  }
  return SpokenKeyName(key) + " ignored";
}

Narrator::Narrator(std::vector<ScreenPicture> pictures)
    : pictures_(std::move(pictures)) {}

Telling Narrator::Tell(std::string_view screen_text, const KeyBuffer& keys) {
  return Tell(screen_text, keys.left(), keys.last_left());
}

Telling Narrator::Tell(std::string_view screen_text) {
  return Tell(screen_text, heard_, Key{});
}

Telling Narrator::Tell(std::string_view screen_text, std::uint64_t heard,
                       const Key& last_heard) {
  Telling telling;
  telling.rows = ReadWordRows(screen_text);
  for (const ScreenPicture& picture : pictures_) {
    for (const auto& [row, words] : telling.rows) {
      if (words.find(picture.words) != std::string::npos) {
        telling.picture = picture.name;
        telling.screen_title = picture.words;
        break;
      }
    }
    if (!telling.picture.empty()) break;
  }
  ScreenChange change = ScreenNews(said_, telling.rows);
  telling.new_screen = change.new_screen;
  telling.news = std::move(change.lines);
  if (telling.news.empty() && heard != heard_) {
    telling.news.push_back(
        UnheededKeySign(last_heard, !telling.picture.empty()));
  }
  said_ = telling.rows;
  heard_ = heard;
  return telling;
}

}  // namespace chirovista
