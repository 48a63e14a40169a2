#include "platform/host/key_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/devices/message.h"
#include "platform/host/fd.h"
#include "platform/host/waits.h"

namespace chirovista {

bool ReadKeyFile(const std::string& path, std::string& text,
                 std::string& problem, const Interrupt* interrupt,
                 std::size_t max_bytes) {
  const std::string shown = Printable(path, kShownPathBytes);
  text.clear();
  problem.clear();
  // Without blocking: a FIFO opens at once, and its writer is waited for
  // below, where a signal is seen.
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const int fd = file.get();
  if (!file) {
    problem =
        "cannot read the key script " + shown + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 ||
      !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
    problem = "the key script " + shown + " is not a file or a pipe";
    return false;
  }
  const bool regular = S_ISREG(info.st_mode);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.size() > max_bytes) {
        problem = "the key script " + shown + " is longer than " +
                  std::to_string(max_bytes) + " bytes";
        break;
      }
      continue;
    }
    if (n == 0) {
      // A FIFO that no writer has opened yet reads as empty: wait for one.
      // Once a writer came and went, POLLHUP without data is the end.
      if (regular) break;
      pollfd hang{fd, POLLIN, 0};
      if (::poll(&hang, 1, 0) == 1 && (hang.revents & POLLHUP) != 0 &&
          (hang.revents & POLLIN) == 0) {
        break;
      }
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN) {
      problem =
          "cannot read the key script " + shown + ": " + std::strerror(errno);
      break;
    }
    if (WaitForFd(fd, POLLIN, -1, interrupt) == WaitResult::kInterrupted) {
      text.clear();
      return false;
    }
  }
  if (!problem.empty()) {
    text.clear();
    return false;
  }
  return true;
}

}  // namespace chirovista
