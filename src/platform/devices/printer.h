// The printer: a channel with the 80-column line rules, in front of a
// simulated printer (its state set by key scripts), in front of the target
// that receives the bytes (a file, a device or a command).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chirovista {

// A device, command or print server that takes no byte (or gives no answer)
// for this long is a printer not ready.
inline constexpr int kNotReadyTimeoutMs = 5000;
// A sheet of the printer's paper: 11 inches at 6 lines an inch.
inline constexpr int kSheetLines = 66;
// How long a printout handed on (to a print command, or as a print queue's
// job) is waited for before it is left to finish on its own.
inline constexpr int kPrintoutWaitMs = 30'000;

// The two waits of a real printer; tests shorten them.
struct PrinterWaits {
  int not_ready_ms = kNotReadyTimeoutMs;
  int printout_ms = kPrintoutWaitMs;
};

enum class PrinterErrorKind {
  kNotReady,
  kFault,
  kOutOfPaper,
  kUnavailable,
  kOther,
  kCount
};

// What each kind is called in the trace's events, and the message the
// program shows for it.
struct PrinterErrorInfo {
  PrinterErrorKind kind;
  std::string_view name;
  std::string_view message;
};
// clang-format off
inline constexpr std::array kPrinterErrors{
    //               kind                           name            message
    PrinterErrorInfo{PrinterErrorKind::kNotReady,    "not-ready",    "Device timeout"},
    PrinterErrorInfo{PrinterErrorKind::kFault,       "fault",        "Device fault"},
    PrinterErrorInfo{PrinterErrorKind::kOutOfPaper,  "out-of-paper", "Out of paper"},
    PrinterErrorInfo{PrinterErrorKind::kUnavailable, "unavailable",  "Device unavailable"},
    PrinterErrorInfo{PrinterErrorKind::kOther,       "other",        "Device I/O error"},
};
// clang-format on
static_assert(kPrinterErrors.size() ==
              static_cast<std::size_t>(PrinterErrorKind::kCount));
static_assert(
    [] {
      for (std::size_t i = 0; i < kPrinterErrors.size(); ++i) {
        if (kPrinterErrors[i].kind != static_cast<PrinterErrorKind>(i)) {
          return false;
        }
      }
      return true;
    }(),
    "kPrinterErrors is in the order of PrinterErrorKind");

// A failed printer operation. Not derived from std::exception: only the
// readiness test and the fatal report handle it.
struct PrinterError {
  PrinterErrorKind kind = PrinterErrorKind::kOther;
  std::int64_t bytes_sent = 0;  // bytes the printer took before it failed
};

constexpr std::string_view PrinterErrorMessage(PrinterErrorKind kind) {
  return kPrinterErrors[static_cast<std::size_t>(kind)].message;
}
constexpr std::string_view PrinterErrorName(PrinterErrorKind kind) {
  return kPrinterErrors[static_cast<std::size_t>(kind)].name;
}

// The printer kind of a failed open or write, by its errno.
PrinterErrorKind PrinterErrorKindOfErrno(int err);

// How the job of a finished printout ended.
struct Delivery {
  enum class Outcome {
    kDelivered,     // the target has it all
    kFailed,        // the print command ended with an error
    kStillRunning,  // the print command did not end in time; left to run
  };
  Outcome outcome = Outcome::kDelivered;
  std::string detail;  // for kFailed: "exit status 3", "signal 9"
  std::string where;   // where it went, when the target alone knows
};

// Where printed bytes finally go. Open and Write throw PrinterError; a wait
// that a signal interrupts throws ProgramEnd.
class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  virtual void Open() = 0;
  // Takes all bytes or throws; bytes before the failure stay written.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Called after a whole printout: ends its job and says how it went. What
  // is still open afterwards is closed by Close.
  virtual Delivery Finish() { return {}; }
  // Called once as the program ends: waits briefly for printouts still on
  // their way after Finish, and says on stderr how those went that did not
  // go well. False when one of them failed after all.
  virtual bool Settle() { return true; }
  virtual void Close() = 0;
};

enum class PrinterState {
  kOn,
  kOff,
  kPaperOut,
  kFault,
  kUnplugged,
  kFailAfter
};

// A printer whose readiness the key script controls; it passes what it takes
// on to the real target.
class SimulatedPrinter {
 public:
  explicit SimulatedPrinter(PrinterTarget& target) : target_(target) {}

  // kFailAfter takes `bytes` more bytes and is then not ready.
  void SetState(PrinterState state, std::int64_t bytes = 0);
  void Open();
  void Send(std::span<const std::uint8_t> bytes);
  Delivery Finish() { return target_.Finish(); }
  bool Settle() { return target_.Settle(); }
  void Close();
  std::int64_t bytes_sent() const { return bytes_sent_; }

 private:
  [[noreturn]] void Fail(PrinterErrorKind kind) const;

  PrinterTarget& target_;
  PrinterState state_ = PrinterState::kOn;
  std::int64_t fail_after_ = 0;
  std::int64_t bytes_sent_ = 0;
};

// Text in, bytes out, with the print column, the fit rule, the line end after
// the 80th character and CR LF line ends. Opens on first use.
class PrinterChannel {
 public:
  using EventSink = std::function<void(std::string_view)>;

  PrinterChannel(SimulatedPrinter& printer, EventSink events)
      : printer_(printer), events_(std::move(events)) {}

  void Text(std::string_view text);
  void Line(std::string_view text);
  void TabTo(int column);
  void PutNumber(long number);
  void Close();
  bool is_open() const { return open_; }
  int column() const { return column_; }

 private:
  void EnsureOpen();
  void Emit(std::uint8_t byte);
  void EmitLineEnd();
  void EmitText(std::string_view text);
  void Flush();

  SimulatedPrinter& printer_;
  EventSink events_;
  bool open_ = false;
  int column_ = 0;          // column after the bytes sent so far
  int pending_column_ = 0;  // column after the bytes of the operation
  std::vector<std::uint8_t> pending_;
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
