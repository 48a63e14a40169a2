// The web backend: the picture on a canvas, keys from the page, tones
// through WebAudio, paper on the page. The program waits suspended
// (Asyncify) until the page has a key for it; nothing runs meanwhile.
// Emscripten and the page's JavaScript appear in this file's .cpp alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/teller.h"
#include "platform/devices/backend.h"
#include "platform/devices/printer.h"
#include "platform/devices/trace.h"

namespace chirovista {

class WebBackend : public Backend {
 public:
  bool OpenGraphics(std::string& reason) override;
  void CloseGraphics() override;
  void Pump(const Display& display, KeyBuffer& keys) override;
  void WaitForInput(const Display& display, KeyBuffer& keys) override;
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t when_us, const Display& display,
                    KeyBuffer& keys) override;
  void StartTone(int freq_hz, std::int64_t duration_us) override;
  void StopTone() override;

 private:
  const Display* display_ = nullptr;  // the one last seen, for the end
};

// The paper on the page. The page's printer switch (on line, off line,
// out of paper, fault) decides whether a write is taken.
class PaperTarget : public PrinterTarget {
 public:
  void Open() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  // A whole printout ends its stretch of paper; the next byte starts the
  // next printout's.
  Delivery Finish() override;
  void Close() override;

 private:
  bool open_ = false;
};

// The events and idle points of a run, told to the page as events.log and
// the trace would hold them.
class PageTrace : public TraceSink {
 public:
  void Screen(int n, const Display& display) override;
  void Event(std::string_view line) override;
};

// What the teller tells, for the page's live region (spoken) and its text
// view; the end's line kept for the page's status line.
class PageListener : public Listener {
 public:
  LineForm form() const override { return LineForm::kSpoken; }
  void Tell(const Telling& telling,
            const std::vector<std::string>& lines) override;
  void Ended(const std::string& line) override { ended_ = line; }
  const std::string& ended() const { return ended_; }

 private:
  std::string ended_;
};

// A key as the page packs it: its code, or an extended key's scan code
// with a bit of its own.
int PackedKey(const Key& key);

// Text the page was opened with: a URL parameter, empty when absent.
std::string PageParameter(const char* name);
// Tells the page the run ended with `status`; `line` says so.
void TellEnded(int status, const std::string& line);
// Waits until the person asks for a new run.
void WaitForRestart();

}  // namespace chirovista
