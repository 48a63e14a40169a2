// How a run ends or starts over: thrown where the program ends or restarts,
// caught once, where the program's clean-up lives. Deliberately not derived
// from std::exception, so that no generic handler swallows them.
#pragma once

#include <string>

namespace chirovista {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitScriptUsedUp = 3;
inline constexpr int kExitSighup = 129;
inline constexpr int kExitSigint = 130;
inline constexpr int kExitSigquit = 131;
inline constexpr int kExitSigterm = 143;

struct ProgramEnd {
  int status = kExitNormal;
  std::string message;  // for stderr; empty for the program's own ways out
};

struct RunRestart {};

}  // namespace chirovista
