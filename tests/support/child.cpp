#include "support/child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "support/scratch.h"

namespace chirovista::testing {
namespace {

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

Child::Child(const std::vector<std::string>& args, const std::string& dir,
             const std::string& shell_prefix)
    : dir_(dir), start_(std::chrono::steady_clock::now()) {
  std::string command = shell_prefix + " exec " + Quote(CHIROVISTA_BINARY);
  for (const std::string& arg : args) command += " " + Quote(arg);
  const std::string out = dir + "/child-stdout";
  const std::string err = dir + "/child-stderr";
  pid_ = ::fork();
  if (pid_ == 0) {
    // The test process may block signals of its own; the child starts as a
    // program normally does.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(dir.c_str()) != 0) _exit(126);
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execl("/bin/sh", "sh", "-c", command.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) ADD_FAILURE() << "cannot start the program";
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void Child::Signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

ChildResult Child::Wait(std::chrono::milliseconds limit) {
  ChildResult result;
  int status = 0;
  const bool ended = WaitUntil(
      [&] { return pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) == pid_; },
      limit);
  if (!ended) {
    result.timed_out = true;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start_);
  result.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                        : -1;
  result.out = ReadWholeFile(dir_ + "/child-stdout");
  result.err = ReadWholeFile(dir_ + "/child-stderr");
  return result;
}

ChildResult RunChild(const std::vector<std::string>& args,
                     const std::string& dir, const std::string& shell_prefix) {
  Child child(args, dir, shell_prefix);
  return child.Wait();
}

}  // namespace chirovista::testing
