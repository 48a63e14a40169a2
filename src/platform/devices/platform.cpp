// The platform: the display model and the devices over one backend.
#include "platform/devices/platform.h"

#include "platform/devices/message.h"
#include "platform/devices/run_control.h"

namespace chirovista {
namespace {

// The third empty poll in a row is the program waiting for a key.
constexpr int kIdlePolls = 3;

}  // namespace

Platform::Platform(Backend& backend, PrinterTarget& printer_target,
                   PlatformConfig config)
    : backend_(backend),
      config_(std::move(config)),
      printer_(printer_target),
      channel_(printer_, [this](std::string_view line) { trace_.Event(line); }),
      script_(std::move(config_.script)),
      trace_(config_.trace) {}

bool Platform::SetGraphicsMode() {
  Busy();
  if (display_.mode() == DisplayMode::kGraphics) return true;
  if (config_.no_ega) {
    graphics_reason_ = "--no-ega was given";
  } else if (backend_.OpenGraphics(graphics_reason_)) {
    display_.EnterGraphicsMode();
    graphics_entered_ = true;
    return true;
  }
  return false;
}

void Platform::SetTextGrid(int columns, int rows) {
  Busy();
  display_.SetTextGrid(columns, rows);
}

void Platform::SetColors(int foreground, std::optional<int> background) {
  Busy();
  display_.SetColors(foreground, background);
}

void Platform::ClearScreen(ClearForm form) {
  Busy();
  display_.ClearScreen(form);
}

void Platform::SetViewport(int x1, int y1, int x2, int y2,
                           std::optional<int> fill, std::optional<int> border) {
  Busy();
  display_.SetViewport(x1, y1, x2, y2, fill, border);
}

void Platform::ResetViewport() {
  Busy();
  display_.ResetViewport();
}

void Platform::DrawLine(int x1, int y1, int x2, int y2,
                        std::optional<int> colour) {
  Busy();
  display_.DrawLine(x1, y1, x2, y2, colour);
}

void Platform::FloodFill(int x, int y, std::optional<int> paint,
                         std::optional<int> border) {
  Busy();
  display_.FloodFill(x, y, paint, border);
}

void Platform::MoveCursor(int row, int col) {
  Busy();
  display_.MoveCursor(row, col);
}

void Platform::PutText(std::string_view text) {
  Busy();
  display_.PutText(text);
}

void Platform::PutLine(std::string_view text) {
  Busy();
  display_.PutLine(text);
}

void Platform::TabTo(int column) {
  Busy();
  display_.TabTo(column);
}

void Platform::PutNumber(long number) {
  Busy();
  display_.PutNumber(number);
}

void Platform::RestoreDisplay() {
  Busy();
  if (display_.mode() == DisplayMode::kGraphics) backend_.CloseGraphics();
  display_.RestoreDisplay();
}

void Platform::Idle() {
  trace_.Idle(display_, keys_);
  if (script_.has_next()) {
    backend_.SleepUntilUs(backend_.NowUs() + config_.typing_interval_us,
                          display_, keys_);
    LogArrivals();
    script_.TypeNext(keys_, printer_);
  } else {
    script_.Finish(printer_);
    backend_.WaitForInput(display_, keys_);
  }
  LogArrivals();
}

void Platform::LogArrivals() {
  const auto arrived = static_cast<std::size_t>(keys_.pushed() - logged_keys_);
  logged_keys_ = keys_.pushed();
  // Nothing leaves the buffer between a backend's call and this: the keys
  // that came are the last ones in it (should some have left unlogged,
  // those still there).
  const std::size_t first =
      arrived < keys_.size() ? keys_.size() - arrived : std::size_t{0};
  for (std::size_t i = first; i < keys_.size(); ++i) {
    trace_.Event("key " + KeyName(keys_.at(i)));
  }
}

void Platform::BeforeKeyRead() { trace_.AtKey(display_, keys_); }

void Platform::CheckInterrupt() const {
  if (config_.interrupt == nullptr) return;
  if (const int number = config_.interrupt->signal(); number != 0) {
    throw EndBySignal(number);
  }
}

std::string Platform::PollKey() {
  CheckInterrupt();
  backend_.Pump(display_, keys_);
  LogArrivals();
  if (keys_.empty()) {
    if (++empty_polls_ < kIdlePolls) return {};
    Idle();
    CheckInterrupt();
  }
  empty_polls_ = 0;
  if (keys_.empty()) return {};
  BeforeKeyRead();
  return keys_.TakePollText();
}

std::string Platform::WaitKey() {
  Busy();
  CheckInterrupt();
  backend_.Pump(display_, keys_);
  LogArrivals();
  while (keys_.empty()) {
    Idle();
    CheckInterrupt();
  }
  BeforeKeyRead();
  return keys_.TakeWaitText();
}

void Platform::DiscardKeys() {
  Busy();
  backend_.Pump(display_, keys_);
  LogArrivals();
  keys_.Clear();
}

void Platform::Tone(int freq_hz, int ticks) {
  Busy();
  trace_.Event("tone " + std::to_string(freq_hz) + " " + std::to_string(ticks));
  if (backend_.NowUs() < tone_end_us_) {
    backend_.SleepUntilUs(tone_end_us_, display_, keys_);
    LogArrivals();
  }
  if (ticks <= 0) {
    backend_.StopTone();
    tone_end_us_ = 0;
    return;
  }
  const std::int64_t duration_us = ticks * kToneTickUs;
  backend_.StartTone(freq_hz, duration_us);
  tone_end_us_ = backend_.NowUs() + duration_us;
}

void Platform::Pause(std::int64_t duration_us) {
  Busy();
  backend_.SleepUntilUs(backend_.NowUs() + duration_us, display_, keys_);
  LogArrivals();
}

void Platform::PrinterText(std::string_view text) {
  Busy();
  channel_.Text(text);
}

void Platform::PrinterLine(std::string_view text) {
  Busy();
  channel_.Line(text);
}

void Platform::PrinterTabTo(int column) {
  Busy();
  channel_.TabTo(column);
}

void Platform::PrinterPutNumber(long number) {
  Busy();
  channel_.PutNumber(number);
}

std::string Platform::TodayString() const {
  return FormatDateText(config_.date ? *config_.date : LocalToday());
}

void Platform::CloseDevices() {
  Busy();
  backend_.StopTone();
  tone_end_us_ = 0;
  channel_.Close();
}

void Platform::AnnouncePrintout() {
  Busy();
  const Delivery delivery = printer_.Finish();
  if (delivery.outcome == Delivery::Outcome::kFailed) printout_failed_ = true;
  if (config_.printer_description.empty()) return;
  const std::string& where =
      delivery.where.empty() ? config_.printer_description : delivery.where;
  switch (delivery.outcome) {
    case Delivery::Outcome::kDelivered:
      SayOnStderr("the printout went to " + where);
      break;
    case Delivery::Outcome::kFailed:
      SayOnStderr("the printout to " + where + " failed: " + delivery.detail);
      break;
    case Delivery::Outcome::kStillRunning:
      break;  // the target has said so
  }
}

int Platform::FinishProgram(int status) {
  CloseDevices();
  trace_.End(display_);
  if (!graphics_entered_) {
    backend_.ShowTextScreen(display_);
    // After the text screen, which may clear the terminal, so that it stays.
    if (!graphics_reason_.empty()) {
      SayOnStderr("no graphics display: " + graphics_reason_);
      if (const std::string hint = backend_.NoGraphicsHint(); !hint.empty()) {
        SayOnStderr(hint);
      }
    }
  }
  RestoreDisplay();
  // With the window gone, as a printout may take a while yet. A run ended
  // by a signal does not wait.
  if (status <= kExitScriptUsedUp) {
    try {
      if (!printer_.Settle()) printout_failed_ = true;
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
  }
  if (status == kExitNormal && printout_failed_) status = kExitFatal;
  trace_.Event("exit " + std::to_string(status));
  return status;
}

}  // namespace chirovista
