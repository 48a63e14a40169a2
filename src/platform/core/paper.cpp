#include "platform/core/paper.h"

#include <utility>

#include "platform/devices/printer.h"

namespace chirovista {

bool SheetSplitter::Take(std::uint8_t byte) {
  if (carriage_return_) {
    carriage_return_ = false;
    if (byte == 10) {
      sheet_.push_back(std::move(line_));
      line_.clear();
      return sheet_.size() == kSheetLines;
    }
    line_ += '\r';
  }
  started_ = true;
  if (byte == 13) {
    carriage_return_ = true;
  } else {
    line_ += static_cast<char>(byte);
  }
  return false;
}

bool SheetSplitter::Finish() {
  if (carriage_return_) {
    line_ += '\r';
    carriage_return_ = false;
  }
  if (!started_) return false;
  // The line under way, unless the last line ended with the bytes: a
  // printout's closing CR LF opens no line of its own. (A whole sheet not
  // cleared, one the file did not take, stays as it is.)
  const bool line_under_way = !line_.empty() || sheet_.empty();
  if (sheet_.size() < kSheetLines && line_under_way) {
    sheet_.push_back(std::move(line_));
  }
  line_.clear();
  return true;
}

void SheetSplitter::Clear() {
  sheet_.clear();
  line_.clear();
  carriage_return_ = false;
  started_ = false;
}

std::vector<Sheet> SplitSheets(const std::uint8_t* bytes, std::size_t size) {
  std::vector<Sheet> sheets;
  SheetSplitter splitter;
  for (std::size_t i = 0; i < size; ++i) {
    if (splitter.Take(bytes[i])) {
      sheets.push_back(splitter.sheet());
      splitter.Clear();
    }
  }
  if (splitter.Finish()) sheets.push_back(splitter.sheet());
  return sheets;
}

std::string SectionBanner(std::string_view title, int width) {
  const int stars = width - static_cast<int>(title.size());
  const int left = stars / 2;
  std::string banner(static_cast<std::size_t>(left), '*');
  banner += title;
  banner.append(static_cast<std::size_t>(stars - left), '*');
  return banner;
}

std::optional<BannerTitle> ReadSectionBanner(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t last = line.find_last_not_of(' ');
  if (first == std::string_view::npos || line[first] != '*' ||
      line[last] != '*') {
    return std::nullopt;
  }
  const std::size_t begin = line.find_first_not_of('*', first);
  const std::size_t end = line.find_last_not_of('*', last);
  // Stars, a space, the words, a space, stars.
  if (begin == std::string_view::npos || end <= begin + 1 ||
      line[begin] != ' ' || line[end] != ' ' ||
      line.substr(begin + 1, end - begin - 1).find_first_not_of(' ') ==
          std::string_view::npos) {
    return std::nullopt;
  }
  return BannerTitle{begin + 1, end};
}

}  // namespace chirovista
