// Real printer targets: a file or device (appended to), or a command that
// takes the bytes on its standard input. PrinterDestination makes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/devices/printer.h"
#include "platform/host/fd.h"
#include "platform/host/signals.h"

namespace chirovista {

// The words with one blank between them, as messages name the command.
std::string JoinedWords(const std::vector<std::string>& words);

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
  std::string path_;
  int timeout_ms_;
  const Interrupt* interrupt_;
  Fd fd_;
};

// Each job starts the command, pipes the bytes to it and ends when it
// exits; a job is delivered when the command exits with status 0.
class CommandTarget : public PrinterTarget {
 public:
  explicit CommandTarget(std::vector<std::string> words,
                         const Interrupt* interrupt = nullptr,
                         int wait_ms = kPrintoutWaitMs)
      : words_(std::move(words)), interrupt_(interrupt), wait_ms_(wait_ms) {}
  ~CommandTarget() override;
  void Open() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  // Closes the command's input and waits for it, at most wait_ms.
  Delivery Finish() override;
  void Close() override;

 private:
  enum class Ending { kExited, kTimedOut, kInterrupted };
  // Waits for the command to end, at most wait_ms; on kExited, `status` is
  // its wait status.
  Ending AwaitCommand(int& status);
  // Whether the command has ended with an error already.
  bool CommandFailed();
  // Forgets a command that did not end in time, and says so.
  void LeaveRunning();

  std::vector<std::string> words_;
  const Interrupt* interrupt_;
  int wait_ms_;
  Fd fd_;
  int pid_ = -1;
};

// Keeps the bytes in memory; for tests and benchmarks.
class MemoryTarget : public PrinterTarget {
 public:
  void Open() override { ++opens; }
  void Write(std::span<const std::uint8_t> bytes) override {
    data.append(bytes.begin(), bytes.end());
  }
  void Close() override { ++closes; }

  std::string data;
  int opens = 0;
  int closes = 0;
};

}  // namespace chirovista
