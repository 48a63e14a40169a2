// The platform's date, tones and waits, through the headless backend.
#include "platform/devices/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/date.h"
#include "platform/devices/run_control.h"
#include "platform/headless/headless_backend.h"
#include "platform/printers/printer_targets.h"

namespace chirovista {
namespace {

TEST(Date, TextAndParsing) {
  EXPECT_EQ(FormatDateText({1991, 3, 7}), "03-07-1991");
  EXPECT_EQ(FormatDateText({2000, 1, 1}), "01-01-2000");
  EXPECT_EQ(FormatDateText({1991, 12, 25}), "12-25-1991");
  ASSERT_TRUE(ParseIsoDate("2024-02-29"));
  EXPECT_EQ(ParseIsoDate("2024-02-29")->day, 29);
  for (const char* bad :
       {"2026-02-30", "2023-02-29", "1900-02-29", "2026-13-01", "2026-00-10",
        "2026-1-10", "20260110", "2026-01-32", "abcd-01-01", ""}) {
    EXPECT_FALSE(ParseIsoDate(bad)) << bad;
  }
  EXPECT_TRUE(ParseIsoDate("2000-02-29"));
  EXPECT_EQ(LocalToday().year >= 2024, true);
}

// The tone queue over the headless backend's virtual clock.
struct ToneFixture : ::testing::Test {
  HeadlessBackend backend;
  MemoryTarget target;
  Platform platform{backend, target, {}};
};

TEST_F(ToneFixture, ToneReturnsAtOnceAndTheNextWaitsForIt) {
  platform.Tone(400, 2);
  EXPECT_EQ(backend.NowUs(), 0);  // returned while sounding
  platform.Tone(400, 1);
  EXPECT_EQ(backend.NowUs(), 2 * kToneTickUs);
  platform.CloseDevices();  // silences it: nothing left to wait for
  platform.Tone(600, 1);
  EXPECT_EQ(backend.NowUs(), 2 * kToneTickUs);
}

TEST_F(ToneFixture, TodayStringUsesTheGivenDate) {
  HeadlessBackend other;
  PlatformConfig config;
  config.date = CalendarDate{2000, 1, 1};
  Platform dated(other, target, std::move(config));
  EXPECT_EQ(dated.TodayString(), "01-01-2000");
}

TEST_F(ToneFixture, WaitingWithNoScriptLeftEndsTheRun) {
  EXPECT_EQ(platform.PollKey(), "");
  EXPECT_EQ(platform.PollKey(), "");
  try {
    platform.PollKey();
    ADD_FAILURE() << "a third empty poll did not idle";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitScriptUsedUp);
  }
}

}  // namespace
}  // namespace chirovista
