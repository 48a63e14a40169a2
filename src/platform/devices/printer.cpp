// The printer channel and the simulated printer.
#include "platform/devices/printer.h"

#include <array>
#include <cerrno>

#include "platform/ega/columns.h"

namespace chirovista {

PrinterErrorKind PrinterErrorKindOfErrno(int err) {
  struct ErrnoKind {
    int err;
    PrinterErrorKind kind;
  };
  // A missing directory, device or command is unavailable; a full disk is
  // out of paper; everything not named here is "other".
  // clang-format off
  static constexpr std::array<ErrnoKind, 7> kKinds{{
      {ENOENT, PrinterErrorKind::kUnavailable},
      {ENXIO,  PrinterErrorKind::kUnavailable},
      {ENODEV, PrinterErrorKind::kUnavailable},
      {ENOSPC, PrinterErrorKind::kOutOfPaper},
      {EDQUOT, PrinterErrorKind::kOutOfPaper},
      {EIO,    PrinterErrorKind::kFault},
      {EAGAIN, PrinterErrorKind::kNotReady},
  }};
  // clang-format on
  for (const ErrnoKind& entry : kKinds) {
    if (entry.err == err) return entry.kind;
  }
  return PrinterErrorKind::kOther;
}

void SimulatedPrinter::SetState(PrinterState state, std::int64_t bytes) {
  state_ = state;
  fail_after_ = bytes;
}

void SimulatedPrinter::Fail(PrinterErrorKind kind) const {
  throw PrinterError{kind, bytes_sent_};
}

void SimulatedPrinter::Open() {
  if (state_ == PrinterState::kUnplugged) Fail(PrinterErrorKind::kUnavailable);
  target_.Open();
}

void SimulatedPrinter::Send(std::span<const std::uint8_t> bytes) {
  std::size_t taken = bytes.size();
  PrinterErrorKind refusal = PrinterErrorKind::kNotReady;
  switch (state_) {
    case PrinterState::kOn:
      break;
    case PrinterState::kOff:
      taken = 0;
      break;
    case PrinterState::kPaperOut:
      taken = 0;
      refusal = PrinterErrorKind::kOutOfPaper;
      break;
    case PrinterState::kFault:
      taken = 0;
      refusal = PrinterErrorKind::kFault;
      break;
    case PrinterState::kUnplugged:
      taken = 0;
      refusal = PrinterErrorKind::kUnavailable;
      break;
    case PrinterState::kFailAfter:
      if (static_cast<std::int64_t>(taken) > fail_after_) {
        taken = static_cast<std::size_t>(fail_after_);
      }
      fail_after_ -= static_cast<std::int64_t>(taken);
      break;
  }
  if (taken > 0) {
    try {
      target_.Write(bytes.first(taken));
    } catch (PrinterError& error) {
      error.bytes_sent += bytes_sent_;
      throw;
    }
    bytes_sent_ += static_cast<std::int64_t>(taken);
  }
  if (taken < bytes.size()) {
    if (state_ == PrinterState::kFailAfter) state_ = PrinterState::kOff;
    Fail(refusal);
  }
}

void SimulatedPrinter::Close() { target_.Close(); }

void PrinterChannel::EnsureOpen() {
  if (open_) return;
  try {
    printer_.Open();
  } catch (const PrinterError& error) {
    events_(std::string("printer error ") +
            std::string(PrinterErrorName(error.kind)));
    throw;
  }
  open_ = true;
  column_ = 0;
  events_("printer open");
}

void PrinterChannel::Emit(std::uint8_t byte) {
  pending_.push_back(byte);
  if (byte >= 32) {
    if (++pending_column_ == kLineWidth) EmitLineEnd();
  }
}

void PrinterChannel::EmitLineEnd() {
  pending_.push_back(13);
  pending_.push_back(10);
  pending_column_ = 0;
}

void PrinterChannel::EmitText(std::string_view text) {
  if (FitNeedsLineEnd(pending_column_, text.size())) EmitLineEnd();
  for (char c : text) Emit(static_cast<std::uint8_t>(c));
}

void PrinterChannel::Flush() {
  const std::int64_t before = printer_.bytes_sent();
  try {
    printer_.Send(pending_);
    column_ = pending_column_;
  } catch (const PrinterError& error) {
    // The column follows the bytes the printer did take.
    const auto taken = static_cast<std::size_t>(error.bytes_sent - before);
    for (std::size_t i = 0; i < taken && i < pending_.size(); ++i) {
      const bool line_end =
          pending_[i] == 10 || (pending_[i] >= 32 && ++column_ == kLineWidth);
      if (line_end) column_ = 0;
    }
    pending_.clear();
    events_(std::string("printer error ") +
            std::string(PrinterErrorName(error.kind)));
    throw;
  }
  pending_.clear();
}

void PrinterChannel::Text(std::string_view text) {
  EnsureOpen();
  pending_column_ = column_;
  EmitText(text);
  Flush();
}

void PrinterChannel::Line(std::string_view text) {
  EnsureOpen();
  pending_column_ = column_;
  EmitText(text);
  EmitLineEnd();
  Flush();
}

void PrinterChannel::TabTo(int column) {
  EnsureOpen();
  pending_column_ = column_;
  const int target = TabTargetUsed(column);
  if (pending_column_ > target) EmitLineEnd();
  while (pending_column_ < target) Emit(' ');
  Flush();
}

void PrinterChannel::PutNumber(long number) {
  EnsureOpen();
  pending_column_ = column_;
  EmitText(NumericForm(number));
  EmitLineEnd();
  Flush();
}

void PrinterChannel::Close() {
  if (!open_) return;
  open_ = false;
  column_ = 0;
  printer_.Close();
  events_("printer close");
}

}  // namespace chirovista
