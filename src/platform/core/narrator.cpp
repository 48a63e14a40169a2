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

std::vector<std::string> Telling::Whole() const {
  std::vector<std::string> lines;
  if (!picture.empty()) lines.push_back(picture);
  for (const auto& [row, words] : rows) {
    if (row != asking_row) lines.push_back(words);
  }
  if (asking_row != 0) lines.push_back(asking);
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

std::string UnheededKeySign(const Key& key, bool taken) {
  if (taken && !key.extended && key.code >= '1' && key.code <= '9') {
    return std::string(1, static_cast<char>(key.code)) + " already taken";
  }
  return SpokenKeyName(key) + " ignored";
}

namespace {

// Whether a menu still offers the option of the digit `key`: its row
// begins "N)" until it is picked.
bool OptionOffered(const WordRows& rows, const Key& key) {
  if (key.extended) return false;
  const std::string number{static_cast<char>(key.code), ')'};
  return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
    return row.second.starts_with(number);
  });
}

}  // namespace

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
  telling.asking_row = AskingRow(telling.rows);
  if (telling.asking_row != 0) {
    telling.asking = telling.rows.at(telling.asking_row);
  }
  for (std::size_t i = 0; i < change.lines.size(); ++i) {
    if (change.rows[i] != telling.asking_row) {
      telling.news.push_back(std::move(change.lines[i]));
    }
  }
  if (telling.news.size() < change.lines.size()) {
    telling.news.push_back(telling.asking);
  }
  if (telling.news.empty() && heard != heard_) {
    telling.sign = UnheededKeySign(
        last_heard,
        !telling.picture.empty() && !OptionOffered(telling.rows, last_heard));
    telling.news.push_back(telling.sign);
  }
  said_ = telling.rows;
  heard_ = heard;
  return telling;
}

}  // namespace chirovista
