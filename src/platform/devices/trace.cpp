// The run's trace: idle points numbered, screens and events handed on.
#include "platform/devices/trace.h"

#include <string>

namespace chirovista {

TraceSinks::TraceSinks(std::initializer_list<TraceSink*> sinks) {
  for (TraceSink* sink : sinks) {
    if (sink != nullptr) sinks_.push_back(sink);
  }
}

void TraceSinks::Screen(int n, const Display& display) {
  for (TraceSink* sink : sinks_) sink->Screen(n, display);
}

void TraceSinks::Event(std::string_view line) {
  for (TraceSink* sink : sinks_) sink->Event(line);
}

void TraceSinks::End(int n, const Display& display) {
  for (TraceSink* sink : sinks_) sink->End(n, display);
}

void TraceSinks::AtKey(const Display& display, const KeyBuffer& keys) {
  for (TraceSink* sink : sinks_) sink->AtKey(display, keys);
}

void RunTrace::Event(std::string_view line) {
  if (sink_ != nullptr) sink_->Event(line);
}

void RunTrace::Idle(const Display& display, const KeyBuffer& keys) {
  ++idle_count_;
  if (sink_ == nullptr) return;
  sink_->Event("idle " + std::to_string(idle_count_));
  sink_->AtKey(display, keys);
  sink_->Screen(idle_count_, display);
}

void RunTrace::AtKey(const Display& display, const KeyBuffer& keys) {
  if (sink_ != nullptr) sink_->AtKey(display, keys);
}

void RunTrace::End(const Display& display) {
  if (sink_ != nullptr) sink_->End(idle_count_ + 1, display);
}

}  // namespace chirovista
