// File and command printer targets over POSIX calls.
#include "platform/printers/printer_targets.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/devices/message.h"
#include "platform/host/waits.h"

extern char** environ;

namespace chirovista {
namespace {

// Writes everything or throws with the count of bytes that did go out. A
// descriptor that takes nothing for timeout_ms is a printer not ready.
// `what`, when given, is said on stderr with the reason.
void WriteOrThrow(int fd, std::span<const std::uint8_t> bytes, int timeout_ms,
                  const Interrupt* interrupt,
                  const std::string* what = nullptr) {
  const Written written = WriteAll(fd, bytes, timeout_ms, interrupt);
  if (written.interrupted) throw EndBySignal(interrupt->signal());
  if (!written.whole()) {
    if (what != nullptr) SayNotTaken(*what, written.error);
    throw PrinterError{PrinterErrorKindOfErrno(written.error),
                       static_cast<std::int64_t>(written.bytes)};
  }
}

// How long a command told to end is given before it is made to.
constexpr int kEndingGraceMs = 500;

std::string WaitStatusText(int status) {
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

void SayNotTaken(std::string_view what, int err) {
  SayOnStderr(Concat(what, " takes nothing: ",
                     err == EAGAIN ? "nothing reads what is written to it"
                                   : std::strerror(err)));
}

std::string JoinedWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

FileTarget::~FileTarget() { Close(); }

void FileTarget::Open() {
  if (fd_) return;
  // Appended, never truncated: earlier printouts stay. Without blocking, so
  // that a device which does not take bytes shows as a printer not ready.
  fd_.reset(::open(path_.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                   0644));
  if (!fd_) {
    const int err = errno;
    SayNotTaken(Shown(), err);
    throw PrinterError{PrinterErrorKindOfErrno(err), 0};
  }
}

std::string FileTarget::Shown() const {
  return Concat("the printer file ", Printable(path_, kShownPathBytes));
}

void FileTarget::Write(std::span<const std::uint8_t> bytes) {
  if (!fd_) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  const std::string what = Shown();
  WriteOrThrow(fd_.get(), bytes, timeout_ms_, interrupt_, &what);
}

void FileTarget::Close() { fd_.reset(); }

CommandTarget::~CommandTarget() { Close(); }

std::string CommandTarget::Name() const {
  return Printable(JoinedWords(words_), kShownPathBytes);
}

void CommandTarget::Open() {
  if (fd_) return;
  if (words_.empty()) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw PrinterError{PrinterErrorKind::kOther, 0};
  }
  Fd command_end(pipe_fds[0]);
  Fd our_end(pipe_fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, command_end.get(), STDIN_FILENO);
  std::vector<char*> argv;
  argv.reserve(words_.size() + 1);
  for (std::string& word : words_) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The command starts with the signals as a command normally has them, not
  // as this program keeps them (blocked for its watcher, SIGPIPE and SIGUSR1
  // ignored), in a process group of its own, which a job given up ends
  // whole.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGUSR1);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF |
                                            POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  // Run directly, without a shell: the words are the command and its
  // arguments, nothing more.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes,
                                argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  command_end.reset();
  if (rc != 0) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  // Our end does not block, so that a command that takes nothing is a
  // printer not ready and a signal is seen while it waits.
  ::fcntl(our_end.get(), F_SETFL, O_NONBLOCK);
  fd_ = std::move(our_end);
  pid_ = pid;
}

bool CommandTarget::EndedEarly(bool quiet) {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  if (failed) ended_badly_ = true;
  if (failed || !quiet) {
    SayOnStderr(
        Concat("the print command ", Name(),
               " ended before it took the printout: ", WaitStatusText(status)));
  }
  return true;
}

void CommandTarget::Write(std::span<const std::uint8_t> bytes) {
  if (!fd_) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  if (EndedEarly()) throw PrinterError{PrinterErrorKind::kOther, 0};
  try {
    WriteOrThrow(fd_.get(), bytes, waits_.not_ready_ms, interrupt_);
  } catch (const PrinterError&) {
    // A command that closed its input has usually ended by now: its status
    // says more than the broken pipe does.
    if (pid_ > 0) {
      const Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
      if (process) WaitForFd(process.get(), POLLIN, kEndingGraceMs, nullptr);
      EndedEarly();
    }
    throw;
  }
}

CommandTarget::Ending CommandTarget::AwaitCommand(int& status) {
  // A descriptor that becomes readable when the command ends.
  const Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(waits_.printout_ms);
  Ending ending = Ending::kTimedOut;
  for (;;) {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) {
      ending = Ending::kExited;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) break;
    // Without a process descriptor, look again every 20 ms.
    const WaitResult waited =
        process ? WaitForFd(process.get(), POLLIN,
                            static_cast<int>(left.count()), interrupt_)
                : WaitForFd(-1, 0,
                            std::min<int>(20, static_cast<int>(left.count())),
                            interrupt_);
    if (waited == WaitResult::kInterrupted) {
      ending = Ending::kInterrupted;
      break;
    }
  }
  if (ending == Ending::kExited) pid_ = -1;
  return ending;
}

void CommandTarget::LeaveRunning() {
  SayOnStderr("the print command " + Name() +
              " has not ended; it is left to finish on its own");
  pid_ = -1;
}

Delivery CommandTarget::Finish() {
  fd_.reset();
  if (pid_ <= 0) return {};
  int status = 0;
  switch (AwaitCommand(status)) {
    case Ending::kInterrupted:
      LeaveRunning();
      throw EndBySignal(interrupt_->signal());
    case Ending::kTimedOut:
      LeaveRunning();
      return {Delivery::Outcome::kStillRunning, {}, {}};
    case Ending::kExited:
      break;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return {Delivery::Outcome::kFailed, WaitStatusText(status), {}};
}

void CommandTarget::Abandon() {
  // A command that failed by itself is said; one that ended well without
  // the whole printout had nothing to print.
  if (EndedEarly(/*quiet=*/true)) {
    fd_.reset();
    return;
  }
  // The group is signalled while its input is still open, so that what it
  // has read never looks like a whole document; what does not end at
  // SIGTERM ends at SIGKILL. The command is reaped last, so that its
  // group's id cannot pass to another process meanwhile.
  ::kill(-pid_, SIGTERM);
  const Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (process) {
    WaitForFd(process.get(), POLLIN, kEndingGraceMs, nullptr);
  } else {
    siginfo_t info{};
    for (int waited = 0; waited < kEndingGraceMs; waited += 20) {
      info.si_pid = 0;
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info,
                   WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid_) {
        break;
      }
      WaitForFd(-1, 0, 20, nullptr);
    }
  }
  ::kill(-pid_, SIGKILL);
  fd_.reset();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void CommandTarget::Close() {
  if (fd_ && pid_ > 0) {
    Abandon();
    return;
  }
  fd_.reset();
  pid_ = -1;
}

}  // namespace chirovista
