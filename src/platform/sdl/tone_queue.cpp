#include "platform/sdl/tone_queue.h"

#include <algorithm>

namespace chirovista {

std::int64_t ProgramTime(std::int64_t now_us, std::int64_t slept_until_us) {
  // Late by more than this, the program did something else in between.
  constexpr std::int64_t kWakeSlackUs = 20'000;
  const std::int64_t late = now_us - slept_until_us;
  return slept_until_us != 0 && late >= 0 && late <= kWakeSlackUs
             ? slept_until_us
             : now_us;
}

std::int64_t ToneQueue::Samples(std::int64_t us) const {
  return (us * sample_rate_ + 500'000) / 1'000'000;
}

void ToneQueue::Start(int freq_hz, std::int64_t duration_us,
                      std::int64_t now_us) {
  const std::lock_guard lock(mutex_);
  const std::int64_t pause_us = now_us - last_end_us_;
  if (any_tone_ && pause_us > 0 && pause_us <= kSequenceGapUs) {
    // Of a pause that falls after everything queued, the device has played
    // part as silence already.
    const std::int64_t pause =
        queue_.empty() ? Samples(pause_us) - idle_samples_ : Samples(pause_us);
    if (pause > 0) queue_.push_back({0, pause});
  }
  if (queue_.empty()) phase_ = 0;
  queue_.push_back({freq_hz, Samples(duration_us)});
  any_tone_ = true;
  last_end_us_ = now_us + duration_us;
}

void ToneQueue::Stop() {
  const std::lock_guard lock(mutex_);
  queue_.clear();
  any_tone_ = false;
}

bool ToneQueue::Idle() const {
  const std::lock_guard lock(mutex_);
  return queue_.empty();
}

void ToneQueue::Fill(std::int16_t* out, int count) {
  const std::lock_guard lock(mutex_);
  int i = 0;
  while (i < count && !queue_.empty()) {
    Segment& segment = queue_.front();
    const int n =
        static_cast<int>(std::min<std::int64_t>(segment.samples, count - i));
    if (segment.freq_hz == 0) {
      std::fill_n(out + i, n, std::int16_t{0});
    } else {
      const double step = static_cast<double>(segment.freq_hz) / sample_rate_;
      for (int k = 0; k < n; ++k) {
        out[i + k] =
            phase_ < 0.5 ? volume_ : static_cast<std::int16_t>(-volume_);
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= 1.0;
      }
    }
    i += n;
    segment.samples -= n;
    if (segment.samples == 0) {
      queue_.pop_front();
      if (queue_.empty()) idle_samples_ = 0;
    }
  }
  std::fill_n(out + i, count - i, std::int16_t{0});
  idle_samples_ += count - i;
}

}  // namespace chirovista
