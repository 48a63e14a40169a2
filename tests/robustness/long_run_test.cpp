// Fifty readings in a row through "run again": the program ends normally and
// its memory stays flat.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/reading_script.h"
#include "support/scratch.h"

extern char** environ;

namespace chirovista::testing {
namespace {

// One reading with marks that vary with k, printed, some also on screen.
std::string Reading(int k) {
  Picks picks;
  for (std::size_t line = 0; line < picks.size(); ++line) {
    for (int option = 1; option <= kOptionCounts[line]; ++option) {
      if ((k * 7 + static_cast<int>(line) * 3 + option) % 4 == 0) {
        picks[line].push_back(option);
      }
    }
  }
  std::string script = MarksScript(picks);
  // Enough Enters for any screen report; the rest are ignored by the
  // printer-only choice.
  if (k % 3 == 0) {
    script += " S";
    for (int i = 0; i < 14; ++i) script += "{Enter}";
  }
  return script + " P{Enter}";
}

struct Usage {
  int status = -1;
  long max_rss_kb = 0;
};

Usage RunBinary(const std::string& script) {
  const ScratchDir dir;
  const std::string printout = dir / "long-run-printout.txt";
  std::vector<std::string> args = {CHIROVISTA_BINARY, "--headless", "--printer",
                                   printout,          "--keys",     script};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Usage usage;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) !=
      0) {
    return usage;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage resources{};
  wait4(pid, &status, 0, &resources);
  usage.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  usage.max_rss_kb = resources.ru_maxrss;
  std::remove(printout.c_str());
  return usage;
}

TEST(LongRun, FiftyReadingsEndNormallyWithFlatMemory) {
  std::string fifty;
  for (int k = 0; k < 50; ++k) fifty += Reading(k) + (k < 49 ? " Y " : " N");
  const Usage one = RunBinary(Reading(0) + " N");
  const Usage many = RunBinary(fifty);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(many.status, 0);
#if !defined(CHIROVISTA_SANITIZED)
  // Sanitizers keep freed memory in quarantine; only a plain build says
  // anything about the program's own.
  EXPECT_LE(many.max_rss_kb, one.max_rss_kb * 11 / 10)
      << "1 run: " << one.max_rss_kb << " kB, 50 runs: " << many.max_rss_kb
      << " kB";
#endif
}

}  // namespace
}  // namespace chirovista::testing
