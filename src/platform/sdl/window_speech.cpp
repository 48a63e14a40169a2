#include "platform/sdl/window_speech.h"

#include <mutex>
#include <utility>

#include "platform/access/accessible_window.h"
#include "platform/core/teller.h"
#include "platform/devices/message.h"
#include "platform/sdl/screen_reader_watch.h"
#include "platform/sdl/voice.h"

namespace chirovista {
namespace {

constexpr std::string_view kProgramName = "CHIROVISTA";

// The voice that the program's lines on stderr are said through too (a
// printout's destination, a failure, the end's reason): a listener who
// started the window from a menu sees no terminal.
std::mutex stderr_voice_guard;
Voice* stderr_voice = nullptr;
// Where a screen reader reads the window, the window's voice is silent.
AccessibleWindow* stderr_access = nullptr;
bool stderr_always = false;  // --speech: the voice speaks all the same

void SayStderrLine(std::string_view line) {
  const std::lock_guard lock(stderr_voice_guard);
  if (stderr_access != nullptr) {
    // The screen reader's to say, from the status line.
    stderr_access->SetStatus(std::string(line));
    if (!stderr_always && stderr_access->ReaderListens()) return;
  }
  if (stderr_voice != nullptr) stderr_voice->Say(line, Voice::Kind::kMessage);
}

// Lines on stderr go where they can be heard: the voice, the status line.
void ListenToStderr() {
  SetStderrListener(stderr_voice != nullptr || stderr_access != nullptr
                        ? &SayStderrLine
                        : nullptr);
}

void SetStderrVoice(Voice* voice) {
  const std::lock_guard lock(stderr_voice_guard);
  stderr_voice = voice;
  ListenToStderr();
}

void SetStderrAccess(AccessibleWindow* access, bool always) {
  const std::lock_guard lock(stderr_voice_guard);
  stderr_access = access;
  stderr_always = always;
  ListenToStderr();
}

}  // namespace

std::string WindowTitle(const Telling& telling) {
  if (telling.screen_title.empty()) return std::string(kProgramName);
  return Concat(kProgramName, " \u2014 ", telling.screen_title);
}

WindowSpeech::WindowSpeech(Speaking when, void (*wake)()) : when_(when) {
  if (when_ == Speaking::kWhereAScreenReaderRuns) {
    watch_ = std::make_unique<ScreenReaderWatch>(wake);
  }
  if (when_ == Speaking::kAlways || (watch_ != nullptr && watch_->enabled())) {
    StartVoice();
  }
}

WindowSpeech::~WindowSpeech() {
  // The watch's thread first: nothing wakes the window after this.
  watch_.reset();
  SetStderrVoice(nullptr);
  ReadBy(nullptr);
}

void WindowSpeech::StartVoice() {
  if (voice_ != nullptr) return;
  std::string problem;
  voice_ = Voice::Open(problem);
  if (voice_ == nullptr) {
    if (!unavailable_said_) {
      SayOnStderr(Concat(
          "no speech: speech-dispatcher cannot be had (", problem,
          "); chirovista --plain gives the screen's words as lines, for a "
          "console screen reader or a braille display"));
    }
    unavailable_said_ = true;
    return;
  }
  SetStderrVoice(voice_.get());
}

bool WindowSpeech::Speaks() const {
  return voice_ != nullptr && (when_ == Speaking::kAlways ||
                               access_ == nullptr || !access_->ReaderListens());
}

void WindowSpeech::ReadBy(AccessibleWindow* access) {
  access_ = when_ == Speaking::kAlways ? nullptr : access;
  SetStderrAccess(access, when_ == Speaking::kAlways);
}

void WindowSpeech::SayAgain() {
  if (!Speaks()) return;
  voice_->Stop();
  Say(LinesInForm(last_.Whole(), LineForm::kSpoken));
}

void WindowSpeech::Say(const std::vector<std::string>& lines) {
  if (!Speaks() || lines.empty()) return;
  // A telling is one utterance, its lines one after another.
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  voice_->Say(text);
}

void WindowSpeech::Say(const Telling& telling,
                       const std::vector<std::string>& lines) {
  last_ = telling;
  if (say_whole_screen_) {
    Say(LinesInForm(telling.Whole(), LineForm::kSpoken));
    say_whole_screen_ = false;
  } else {
    Say(lines);
  }
}

void WindowSpeech::KeyDown() {
  if (voice_ != nullptr) voice_->Stop();
}

void WindowSpeech::Follow(bool waiting) {
  if (watch_ == nullptr) return;
  if (watch_->enabled() == (voice_ != nullptr)) return;
  if (!watch_->enabled()) {
    SetStderrVoice(nullptr);
    voice_->Stop();
    voice_.reset();
    return;
  }
  StartVoice();
  if (voice_ == nullptr) return;
  // The screen as it is now, as if it had just appeared.
  if (waiting) {
    Say(LinesInForm(last_.Whole(), LineForm::kSpoken));
  } else {
    say_whole_screen_ = true;
  }
}

void WindowSpeech::Ended(const std::string& line) {
  if (voice_ == nullptr) return;
  if (Speaks()) voice_->Say(line, Voice::Kind::kMessage);
  SetStderrVoice(nullptr);
  voice_.reset();
}

}  // namespace chirovista
