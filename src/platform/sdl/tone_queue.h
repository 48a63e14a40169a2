// The speaker's tones and the pauses between them, counted in samples and
// played by the audio callback one after another. The program times its
// tones by its own clock; a sound device that starts late, or takes its
// samples in large bursts, then shifts a sequence of tones as a whole but
// never shortens a pause or runs two tones together.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace chirovista {

// The program's clock for a tone started at `now_us`: right after a sleep
// due to end at `slept_until_us` (0: none), that end, so that a thread
// woken late on a busy machine lengthens no pause; a tone started well
// after it starts when it is asked for.
std::int64_t ProgramTime(std::int64_t now_us, std::int64_t slept_until_us);

class ToneQueue {
 public:
  // A tone that starts more than this long after the last one ended begins
  // a sequence of its own: no pause is kept before it.
  static constexpr std::int64_t kSequenceGapUs = 1'000'000;

  ToneQueue(int sample_rate, std::int16_t volume)
      : sample_rate_(sample_rate), volume_(volume) {}

  // From the program's thread: a square wave of `freq_hz` for `duration_us`,
  // asked for at `now_us` by the program's clock. The pause since the last
  // tone's end by that clock goes before it.
  void Start(int freq_hz, std::int64_t duration_us, std::int64_t now_us);
  // Silence at once: what is queued is dropped.
  void Stop();
  // Whether everything queued has been played.
  bool Idle() const;

  // From the audio thread: the next `count` samples.
  void Fill(std::int16_t* out, int count);

 private:
  struct Segment {
    int freq_hz;  // 0: a pause
    std::int64_t samples;
  };
  std::int64_t Samples(std::int64_t us) const;

  const int sample_rate_;
  const std::int16_t volume_;
  mutable std::mutex mutex_;
  std::deque<Segment> queue_;
  // Samples of silence played since the queue last ran empty: a pause the
  // device has already given.
  std::int64_t idle_samples_ = 0;
  double phase_ = 0;
  bool any_tone_ = false;
  std::int64_t last_end_us_ = 0;  // the last tone's end by the program's clock
};

}  // namespace chirovista
