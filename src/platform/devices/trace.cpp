// The run's trace: idle points numbered, screens and events handed on.
#include "platform/devices/trace.h"

#include <string>

namespace chirovista {

void RunTrace::Event(std::string_view line) {
  if (sink_ != nullptr) sink_->Event(line);
}

void RunTrace::Idle(const Display& display) {
  ++idle_count_;
  if (sink_ == nullptr) return;
  sink_->Event("idle " + std::to_string(idle_count_));
  sink_->Screen(idle_count_, display);
}

void RunTrace::End(const Display& display) {
  if (sink_ != nullptr) sink_->End(idle_count_ + 1, display);
}

}  // namespace chirovista
