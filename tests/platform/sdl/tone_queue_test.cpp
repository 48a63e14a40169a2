// The speaker's queue: tones and pauses keep their lengths in samples
// however the sound device takes them.
#include "platform/sdl/tone_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace chirovista {
namespace {

constexpr int kRate = 44'100;

// The output as runs of sound (true) and silence (false), with their
// lengths in samples.
std::vector<std::pair<bool, int>> Runs(const std::vector<std::int16_t>& out) {
  std::vector<std::pair<bool, int>> runs;
  for (const std::int16_t sample : out) {
    const bool sound = sample != 0;
    if (runs.empty() || runs.back().first != sound) runs.emplace_back(sound, 0);
    ++runs.back().second;
  }
  return runs;
}

// Three beeps of one tick, each asked for 110 ms after the last, as the
// program closes its report.
struct Beeps {
  static constexpr std::int64_t kTickUs = 56'650;
  static constexpr std::int64_t kEveryUs = 110'000;
  static constexpr int kToneSamples = 2'498;   // 56.65 ms
  static constexpr int kPauseSamples = 2'353;  // 53.35 ms
};

TEST(ToneQueue, ADeviceThatStartsLateKeepsThreeBeepsApart) {
  // The device takes its first samples only after all three were asked
  // for, then in bursts of 4096.
  ToneQueue queue(kRate, 3000);
  for (int beep = 0; beep < 3; ++beep) {
    queue.Start(400, Beeps::kTickUs, beep * Beeps::kEveryUs);
  }
  std::vector<std::int16_t> out(4096 * 4);
  for (std::size_t at = 0; at < out.size(); at += 4096) {
    queue.Fill(out.data() + at, 4096);
  }
  EXPECT_TRUE(queue.Idle());
  const std::vector<std::pair<bool, int>> expected = {
      {true, Beeps::kToneSamples},
      {false, Beeps::kPauseSamples},
      {true, Beeps::kToneSamples},
      {false, Beeps::kPauseSamples},
      {true, Beeps::kToneSamples},
      {false, static_cast<int>(out.size()) - 3 * Beeps::kToneSamples -
                  2 * Beeps::kPauseSamples}};
  EXPECT_EQ(Runs(out), expected);
}

// Each beep asked for by a program thread that woke after its sleep was due
// to end, later each time (a busy machine): the pauses are still the
// program's.
TEST(ToneQueue, BeepsAfterLateWakesKeepThePausesTheProgramMeant) {
  ToneQueue queue(kRate, 3000);
  std::vector<std::int16_t> out;
  for (int beep = 0; beep < 3; ++beep) {
    const std::int64_t due = 1'000'000 + beep * Beeps::kEveryUs;
    queue.Start(400, Beeps::kTickUs, ProgramTime(due + beep * 4'000, due));
    // The device plays as it goes, so the queue runs empty between beeps.
    const std::size_t at = out.size();
    out.resize(at + Beeps::kToneSamples + Beeps::kPauseSamples / 2);
    queue.Fill(out.data() + at, static_cast<int>(out.size() - at));
  }
  out.resize(out.size() + 4096);
  queue.Fill(out.data() + out.size() - 4096, 4096);
  const std::vector<std::pair<bool, int>> runs = Runs(out);
  ASSERT_EQ(runs.size(), 6U);
  EXPECT_EQ(runs[1], std::make_pair(false, Beeps::kPauseSamples));
  EXPECT_EQ(runs[3], std::make_pair(false, Beeps::kPauseSamples));
}

// The program's clock is a sleep's end only right after it.
TEST(ToneQueue, ProgramTimeIsASleepsEndOnlyRightAfterIt) {
  struct Case {
    std::int64_t now, slept_until, expected;
  };
  for (const Case c : {Case{5'000'000, 0, 5'000'000},  // no sleep before
                       Case{5'004'000, 5'000'000, 5'000'000},
                       Case{5'020'000, 5'000'000, 5'000'000},
                       Case{5'030'000, 5'000'000, 5'030'000},  // other work
                       Case{4'990'000, 5'000'000, 4'990'000}}) {
    EXPECT_EQ(ProgramTime(c.now, c.slept_until), c.expected)
        << c.now << " after a sleep to " << c.slept_until;
  }
}

TEST(ToneQueue, ADeviceOnTimeGivesTheSamePausesAndWaveform) {
  // Samples taken 512 at a time as the clock goes: the silence the device
  // played while the queue was empty counts towards the pause.
  ToneQueue queue(kRate, 3000);
  std::vector<std::int16_t> out;
  std::int64_t clock_us = 0;
  int beeps = 0;
  while (out.size() < 20'000) {
    if (beeps < 3 && clock_us >= beeps * Beeps::kEveryUs) {
      queue.Start(400, Beeps::kTickUs, clock_us);
      ++beeps;
    }
    std::vector<std::int16_t> chunk(512);
    queue.Fill(chunk.data(), 512);
    out.insert(out.end(), chunk.begin(), chunk.end());
    clock_us = static_cast<std::int64_t>(out.size()) * 1'000'000 / kRate;
  }
  const auto runs = Runs(out);
  ASSERT_EQ(runs.size(), 6u);
  for (int beep = 0; beep < 3; ++beep) {
    EXPECT_EQ(runs[2 * beep], std::make_pair(true, Beeps::kToneSamples));
  }
  // The pause is what the program's clock asked for, to within the chunk a
  // tone waits for when it is asked for between two of them.
  for (int pause : {1, 3}) {
    EXPECT_FALSE(runs[pause].first);
    EXPECT_NEAR(runs[pause].second, Beeps::kPauseSamples, 512);
  }
  // 400 Hz: a square wave of 110.25 samples a period, high half of it.
  int rises = 0;
  for (std::size_t i = 1; i < static_cast<std::size_t>(Beeps::kToneSamples);
       ++i) {
    if (out[i - 1] < 0 && out[i] > 0) ++rises;
  }
  EXPECT_EQ(rises, 22);  // 56.65 ms of 400 Hz
}

TEST(ToneQueue, StopSilencesAtOnceAndALaterToneStartsAfresh) {
  ToneQueue queue(kRate, 3000);
  queue.Start(600, 500'000, 0);
  std::vector<std::int16_t> out(1000);
  queue.Fill(out.data(), 1000);
  queue.Stop();
  EXPECT_TRUE(queue.Idle());
  queue.Fill(out.data(), 1000);
  EXPECT_EQ(Runs(out), (std::vector<std::pair<bool, int>>{{false, 1000}}));
  // Two seconds on: a sequence of its own, with no pause before it.
  queue.Start(600, 10'000, 2'500'000);
  queue.Fill(out.data(), 1000);
  EXPECT_EQ(Runs(out).front(), std::make_pair(true, 441));
}

}  // namespace
}  // namespace chirovista
