// The headless backend: no window, no sound, a virtual clock. Keys come only
// from the key script; when it is used up, the run ends.
#pragma once

#include "platform/devices/backend.h"

namespace chirovista {

class HeadlessBackend : public Backend {
 public:
  bool OpenGraphics(std::string& reason) override;
  void Pump(const Display& display, KeyBuffer& keys) override;
  [[noreturn]] void WaitForInput(const Display& display,
                                 KeyBuffer& keys) override;
  std::int64_t NowUs() override { return now_us_; }
  void SleepUntilUs(std::int64_t when_us, const Display& display,
                    KeyBuffer& keys) override;
  void StartTone(int freq_hz, std::int64_t duration_us) override;
  void StopTone() override;

 private:
  std::int64_t now_us_ = 0;
};

}  // namespace chirovista
