// What a backend supplies: where keys come from, where pixels and sound go,
// how time passes. Everything else is the shared model in Platform.
#pragma once

#include <cstdint>
#include <string>

#include "platform/devices/keys.h"
#include "platform/ega/display.h"

namespace chirovista {

class Backend {
 public:
  virtual ~Backend() = default;

  // Called by SetGraphicsMode: can the display show 640 x 350 in 16 colours?
  // On false, `reason` says why.
  virtual bool OpenGraphics(std::string& reason) = 0;
  // Called when the program leaves the graphics mode at its end.
  virtual void CloseGraphics() {}

  // Called on every key read; must not block, beyond the moment a key
  // still takes to be told (a terminal's lone ESC). Moves keys that have
  // arrived into the buffer, and may show the picture while the program
  // draws.
  virtual void Pump(const Display& display, KeyBuffer& keys) = 0;
  // Called at an idle point with nothing left to type from a script: show
  // the picture and block until something arrives. May throw ProgramEnd.
  virtual void WaitForInput(const Display& display, KeyBuffer& keys) = 0;

  // Monotonic time in microseconds; virtual in the headless backend.
  virtual std::int64_t NowUs() = 0;
  // Lets time pass; keys that arrive meanwhile go into the buffer.
  virtual void SleepUntilUs(std::int64_t when_us, const Display& display,
                            KeyBuffer& keys) = 0;

  // Starts a tone that ends by itself; a new tone replaces a sounding one.
  virtual void StartTone(int freq_hz, std::int64_t duration_us) = 0;
  virtual void StopTone() = 0;

  // At the end of a run that never reached the graphics mode: show what the
  // program wrote on the text screen where the user will see it.
  virtual void ShowTextScreen(const Display& /*display*/) {}
  // After the reason graphics could not be had: how else to run the
  // program; empty when there is nothing to say.
  virtual std::string NoGraphicsHint() const { return {}; }
};

}  // namespace chirovista
