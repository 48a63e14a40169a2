// The program as a child process: started in a directory, signalled, and
// waited for with a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace chirovista::testing {

struct ChildResult {
  int status = -1;  // the exit status, or 128 + N after signal N
  bool timed_out = false;
  std::string out;
  std::string err;
  std::chrono::milliseconds took{0};
};

class Child {
 public:
  // Runs CHIROVISTA_BINARY with `args` in `dir`, stdin from /dev/null and
  // stdout and stderr into files there. `shell_prefix`, when given, is
  // shell text run before the program (limits, ignored signals).
  Child(const std::vector<std::string>& args, const std::string& dir,
        const std::string& shell_prefix = "");
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Signal(int number);
  // Waits at most `limit`; a child still running then is killed.
  ChildResult Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  std::string dir_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point start_;
};

// Starts the program, waits for it, and gives what it did.
ChildResult RunChild(const std::vector<std::string>& args,
                     const std::string& dir,
                     const std::string& shell_prefix = "");

// Waits until `predicate` holds, at most `limit`; whether it held.
template <typename Predicate>
bool WaitUntil(Predicate predicate,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return false;
    struct timespec pause {
      0, 10'000'000
    };
    nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace chirovista::testing
