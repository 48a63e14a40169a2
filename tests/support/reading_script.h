// Key scripts that mark a chosen reading.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reading/palm_reading.h"

namespace chirovista::testing {

using Picks = std::array<std::vector<int>, kPalmLineCount>;

inline constexpr std::array<int, kPalmLineCount> kOptionCounts{7, 8, 9, 4,
                                                               7, 5, 5, 5};

// From the info prompt through the eight menus, picking `picks`.
inline std::string MarksScript(const Picks& picks) {
  std::string script = "{Enter}";
  for (const auto& line : picks) {
    for (int k : line) script += std::to_string(k);
    script += "0";
  }
  return script;
}

inline Picks AllPicks() {
  Picks picks;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    for (int k = 1; k <= kOptionCounts[i]; ++k) picks[i].push_back(k);
  }
  return picks;
}

}  // namespace chirovista::testing
