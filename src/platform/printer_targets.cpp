// File and command printer targets over POSIX calls.
#include "platform/printer_targets.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

extern char** environ;

namespace chirovista {
namespace {

PrinterErrorKind KindOfWriteErrno(int err) {
  switch (err) {
    case ENOSPC:
      return PrinterErrorKind::kOutOfPaper;
    case EIO:
      return PrinterErrorKind::kFault;
    case EAGAIN:
      return PrinterErrorKind::kNotReady;
    case ENXIO:
    case ENODEV:
      return PrinterErrorKind::kUnavailable;
    default:
      return PrinterErrorKind::kOther;
  }
}

// Writes everything or throws with the count of bytes that did go out. A
// descriptor that takes nothing for timeout_ms is a printer not ready.
void WriteAll(int fd, std::span<const std::uint8_t> bytes, int timeout_ms) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      int r = 0;
      while ((r = ::poll(&ready, 1, timeout_ms)) < 0 && errno == EINTR) {
      }
      if (r > 0) continue;
    }
    throw PrinterError{KindOfWriteErrno(errno),
                       static_cast<std::int64_t>(done)};
  }
}

}  // namespace

std::unique_ptr<PrinterTarget> MakePrinterTarget(const std::string& target) {
  if (!target.empty() && target[0] == '|') {
    std::istringstream in(target.substr(1));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return std::make_unique<CommandTarget>(std::move(words));
  }
  return std::make_unique<FileTarget>(target);
}

FileTarget::~FileTarget() { Close(); }

void FileTarget::Open() {
  if (fd_ >= 0) return;
  // Appended, never truncated: earlier printouts stay. Without blocking, so
  // that a device which does not take bytes shows as a printer not ready.
  fd_ = ::open(path_.c_str(),
               O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
}

void FileTarget::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  errno = 0;
  WriteAll(fd_, bytes, timeout_ms_);
}

void FileTarget::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

CommandTarget::~CommandTarget() { Close(); }

void CommandTarget::Open() {
  if (fd_ >= 0) return;
  if (last_job_failed_) {
    // The previous job's command reported an error.
    last_job_failed_ = false;
    throw PrinterError{PrinterErrorKind::kOther, 0};
  }
  if (words_.empty()) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw PrinterError{PrinterErrorKind::kOther, 0};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  std::vector<char*> argv;
  argv.reserve(words_.size() + 1);
  for (std::string& word : words_) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The command starts with the signals as a command normally has them, not
  // as this program keeps them (blocked for its watcher, SIGPIPE ignored).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // Run directly, without a shell: the words are the command and its
  // arguments, nothing more.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes,
                                argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  }
  fd_ = pipe_fds[1];
  pid_ = pid;
}

bool CommandTarget::CommandFailed() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

void CommandTarget::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  if (CommandFailed()) throw PrinterError{PrinterErrorKind::kOther, 0};
  errno = 0;
  WriteAll(fd_, bytes, -1);
}

void CommandTarget::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    last_job_failed_ = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  pid_ = -1;
}

}  // namespace chirovista
