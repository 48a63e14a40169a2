// The window backend: the picture in a resizable window, the keyboard, a
// square-wave speaker. SDL appears in this file's .cpp alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/teller.h"
#include "platform/devices/backend.h"
#include "platform/ega/scaler.h"
#include "platform/sdl/window_speech.h"

namespace chirovista {

struct WindowSettings {
  int scale = 0;  // 0: as large as fits the desktop
  bool fullscreen = false;
  PixelAspect aspect = PixelAspect::k4By3;
  bool mute = false;
  // Keys come from a script: a driver that shows no window still serves.
  bool scripted = false;
  Speaking speech = Speaking::kWhereAScreenReaderRuns;
};

// The window is told what the teller tells: it says it, and names the
// screen in its title.
class SdlBackend : public Backend, public Listener {
 public:
  // Sets up SDL's video at once: make it before the program's other
  // threads start where it can.
  explicit SdlBackend(WindowSettings settings);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool OpenGraphics(std::string& reason) override;
  void CloseGraphics() override;
  void Pump(const Display& display, KeyBuffer& keys) override;
  void WaitForInput(const Display& display, KeyBuffer& keys) override;
  std::int64_t NowUs() override;
  void SleepUntilUs(std::int64_t when_us, const Display& display,
                    KeyBuffer& keys) override;
  void StartTone(int freq_hz, std::int64_t duration_us) override;
  void StopTone() override;
  void ShowTextScreen(const Display& display) override;
  std::string NoGraphicsHint() const override;

  LineForm form() const override { return LineForm::kSpoken; }
  void Tell(const Telling& telling,
            const std::vector<std::string>& lines) override;
  void Ended(const std::string& line) override;

  // Wakes a blocked wait from another thread (a signal's watcher).
  static void Wake();

 private:
  // Sets up SDL's video, or says in `reason` why there is none.
  void InitVideo(std::string& reason);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace chirovista
