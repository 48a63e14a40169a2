// The marks of one reading: eight palm lines, one mark per menu option.
#pragma once

#include <array>
#include <cstddef>

namespace chirovista {

// The palm lines in reading order.
enum class PalmLine {
  kLife,
  kHead,
  kHeart,
  kMoney,
  kMarriage,
  kTravelAndBracelets,
  kFame,
  kHealth,
  kCount
};

inline constexpr std::size_t kPalmLineCount =
    static_cast<std::size_t>(PalmLine::kCount);
inline constexpr std::size_t kMaxOptions = 9;

inline constexpr std::array<PalmLine, kPalmLineCount> kReadingOrder{
    PalmLine::kLife,  PalmLine::kHead,     PalmLine::kHeart,
    PalmLine::kMoney, PalmLine::kMarriage, PalmLine::kTravelAndBracelets,
    PalmLine::kFame,  PalmLine::kHealth};

// Blank until the line's menu opens, then "N" or "Y" (picked).
enum class Mark { kBlank, kNo, kYes };

// Mark k of the line (1-based) is marks[k - 1]; only the menu's n are used.
using LineMarks = std::array<Mark, kMaxOptions>;

struct PalmReading {
  std::array<LineMarks, kPalmLineCount> lines{};

  LineMarks& operator[](PalmLine line) {
    return lines[static_cast<std::size_t>(line)];
  }
  const LineMarks& operator[](PalmLine line) const {
    return lines[static_cast<std::size_t>(line)];
  }
};

}  // namespace chirovista
