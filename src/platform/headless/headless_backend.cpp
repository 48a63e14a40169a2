#include "platform/headless/headless_backend.h"

#include "platform/devices/run_control.h"

namespace chirovista {

bool HeadlessBackend::OpenGraphics(std::string& /*reason*/) { return true; }

void HeadlessBackend::Pump(const Display& /*display*/, KeyBuffer& /*keys*/) {}

void HeadlessBackend::WaitForInput(const Display& /*display*/,
                                   KeyBuffer& /*keys*/) {
  throw ProgramEnd{
      kExitScriptUsedUp,
      "the key script is used up while the program waits for a key"};
}

// Time passes at once: a headless run never sleeps.
void HeadlessBackend::SleepUntilUs(std::int64_t when_us,
                                   const Display& /*display*/,
                                   KeyBuffer& /*keys*/) {
  if (when_us > now_us_) now_us_ = when_us;
}

void HeadlessBackend::StartTone(int /*freq_hz*/, std::int64_t /*duration_us*/) {
}

void HeadlessBackend::StopTone() {}

}  // namespace chirovista
