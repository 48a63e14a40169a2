// Real printer targets: a file or device (appended to), or a command that
// takes the bytes on its standard input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace chirovista {

// "|COMMAND ARGS" gives a command target, anything else a path.
std::unique_ptr<PrinterTarget> MakePrinterTarget(const std::string& target);

class FileTarget : public PrinterTarget {
 public:
  // A device that takes no byte for `timeout_ms` is not ready.
  explicit FileTarget(std::string path, int timeout_ms = 5000)
      : path_(std::move(path)), timeout_ms_(timeout_ms) {}
  ~FileTarget() override;
  void Open() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void Close() override;

 private:
  std::string path_;
  int timeout_ms_;
  int fd_ = -1;
};

class CommandTarget : public PrinterTarget {
 public:
  explicit CommandTarget(std::vector<std::string> words)
      : words_(std::move(words)) {}
  ~CommandTarget() override;
  void Open() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void Close() override;

 private:
  // Whether the command has ended with an error already.
  bool CommandFailed();

  std::vector<std::string> words_;
  int fd_ = -1;
  int pid_ = -1;
  bool last_job_failed_ = false;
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
