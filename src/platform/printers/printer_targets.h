// Real printer targets: a file or device (appended to), or a command that
// takes the bytes on its standard input. PrinterDestination makes them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/interrupt.h"
#include "platform/devices/printer.h"
#include "platform/host/fd.h"

namespace chirovista {

// The words with one blank between them, as messages name the command.
std::string JoinedWords(const std::vector<std::string>& words);

// Says on stderr why the printer file or folder `what` (its kind and name,
// "the printer file NAME") takes nothing, from `err`; a printer not ready
// waits for a key, so this is said once each time.
void SayNotTaken(std::string_view what, int err);

class FileTarget : public PrinterTarget {
 public:
  explicit FileTarget(std::string path, int timeout_ms = kNotReadyTimeoutMs,
                      const Interrupt* interrupt = nullptr)
      : path_(std::move(path)),
        timeout_ms_(timeout_ms),
        interrupt_(interrupt) {}
  ~FileTarget() override;
  void Open() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void Close() override;

 private:
  // "the printer file NAME", for what is said of it.
  std::string Shown() const;

  std::string path_;
  int timeout_ms_;
  const Interrupt* interrupt_;
  Fd fd_;
};

// Each job starts the command, pipes the bytes to it and ends when it
// exits; a job is delivered when the command exits with status 0. A job
// closed before its end (given up at the readiness test, cut short by a
// fault or a signal) ends the command's process group before its input is
// closed, so that a spooler which submits at the end of its input submits
// nothing.
class CommandTarget : public PrinterTarget {
 public:
  explicit CommandTarget(std::vector<std::string> words,
                         const Interrupt* interrupt = nullptr,
                         PrinterWaits waits = {})
      : words_(std::move(words)), interrupt_(interrupt), waits_(waits) {}
  ~CommandTarget() override;
  CommandTarget(const CommandTarget&) = delete;
  CommandTarget& operator=(const CommandTarget&) = delete;
  void Open() override;
  // Throws PrinterError, after saying the command's status on stderr, when
  // the command has ended before taking all of the printout.
  void Write(std::span<const std::uint8_t> bytes) override;
  // Closes the command's input and waits for it, at most waits.printout_ms.
  Delivery Finish() override;
  // False when a command ended with an error before its job's end.
  bool Settle() override { return !ended_badly_; }
  void Close() override;

 private:
  enum class Ending { kExited, kTimedOut, kInterrupted };
  // Waits for the command to end, at most waits.printout_ms; on kExited,
  // `status` is its wait status.
  Ending AwaitCommand(int& status);
  // Whether the command has ended before its job's end; it is then reaped
  // and its status said (when `quiet`, only a failure).
  bool EndedEarly(bool quiet = false);
  // Forgets a command that did not end in time, and says so.
  void LeaveRunning();
  // Ends the command of an unfinished job: its group signalled, then its
  // input closed.
  void Abandon();
  std::string Name() const;

  std::vector<std::string> words_;
  const Interrupt* interrupt_;
  PrinterWaits waits_;
  Fd fd_;
  int pid_ = -1;
  bool ended_badly_ = false;
};

}  // namespace chirovista
