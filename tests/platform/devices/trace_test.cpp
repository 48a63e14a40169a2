// The trace directory: its names, what it removes, what it never touches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/host/trace_files.h"
#include "support/scratch.h"

namespace chirovista {
namespace {

using testing::ScratchDir;

TEST(TraceNames, SortInRunOrderForAnyLength) {
  EXPECT_EQ(ScreenFileBase(1), "screen-0001");
  EXPECT_EQ(ScreenFileBase(9999), "screen-9999");
  EXPECT_EQ(ScreenFileBase(10000), "screen-a10000");
  EXPECT_EQ(ScreenFileBase(123456), "screen-b123456");
  std::vector<std::string> names;
  for (int n : {1, 2, 9, 10, 999, 1000, 1001, 9999, 10000, 10001, 99999, 100000,
                1000000, 2147483647}) {
    names.push_back(ScreenFileBase(n) + ".png");
    EXPECT_TRUE(IsTraceFileName(names.back())) << names.back();
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(TraceNames, OnlyTheTracesOwnNames) {
  for (const char* name : {"events.log", "screen-0001.png", "screen-0042.txt",
                           "screen-a10000.png"}) {
    EXPECT_TRUE(IsTraceFileName(name)) << name;
  }
  for (const char* name :
       {"events.log.old", "screen-001.png", "screen-0001.png.bak",
        "screen-00001.png", "screen-a1000.png", "screen-abcd.txt", "notes.txt",
        "screen-0001.jpg", "Screen-0001.png", ""}) {
    EXPECT_FALSE(IsTraceFileName(name)) << name;
  }
}

TEST(TraceDirectory, EarlierTraceFilesGoAndNothingElseIsTouched) {
  const ScratchDir dir;
  const std::string trace = dir / "trace";
  std::filesystem::create_directories(trace);
  for (const char* name : {"screen-0001.png", "screen-0007.txt"}) {
    testing::WriteWholeFile(trace + "/" + name, "earlier");
  }
  testing::WriteWholeFile(trace + "/notes.txt", "mine");
  testing::WriteWholeFile(dir / "precious", "keep me");
  ASSERT_EQ(
      ::symlink((dir / "precious").c_str(), (trace + "/events.log").c_str()),
      0);
  std::string error;
  ASSERT_TRUE(DirectoryTrace::Prepare(trace, error)) << error;
  {
    DirectoryTrace writer(trace);
    writer.Event("idle 1");
    Display display;
    writer.Screen(1, display);
    EXPECT_FALSE(writer.failed());
  }
  EXPECT_EQ(testing::ReadWholeFile(dir / "precious"), "keep me");
  EXPECT_EQ(testing::ReadWholeFile(trace + "/notes.txt"), "mine");
  EXPECT_EQ(testing::ReadWholeFile(trace + "/events.log"), "idle 1\n");
  EXPECT_FALSE(std::filesystem::exists(trace + "/screen-0007.txt"));
  EXPECT_NE(testing::ReadWholeFile(trace + "/screen-0001.png"), "earlier");
}

TEST(TraceDirectory, OneThatTakesNoFilesIsRefusedBeforeTheRun) {
  const ScratchDir dir;
  testing::WriteWholeFile(dir / "a-file", "x");
  for (const std::string& path :
       {std::string("/proc/self"), dir / "a-file", dir / "a-file/below"}) {
    std::string error;
    EXPECT_FALSE(DirectoryTrace::Prepare(path, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace chirovista
