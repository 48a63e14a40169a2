// Reading key scripts from files and pipes.
#include "platform/host/key_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/host/waits.h"
#include "support/scratch.h"

namespace chirovista {
namespace {

using testing::ScratchDir;

TEST(KeyFile, ARegularFileIsReadWhole) {
  const ScratchDir dir;
  const std::string keys = std::string(200'000, 'x') + "{Enter}";
  testing::WriteWholeFile(dir / "keys", keys);
  std::string text, problem;
  EXPECT_TRUE(ReadKeyFile(dir / "keys", text, problem, nullptr));
  EXPECT_EQ(text, keys);
  EXPECT_EQ(problem, "");
}

TEST(KeyFile, WhatIsNotAFileOrAPipeOrTooLongIsRefused) {
  const ScratchDir dir;
  ::mkdir((dir / "a-directory").c_str(), 0755);
  testing::WriteWholeFile(dir / "long", std::string(1001, 'x'));
  struct Case {
    std::string path;
    const char* says;
  };
  const std::vector<Case> cases = {
      {dir / "a-directory", "is not a file or a pipe"},
      {"/dev/zero", "is not a file or a pipe"},
      {dir / "missing", "No such file"},
      {dir / "long", "longer than 1000 bytes"},
  };
  for (const Case& c : cases) {
    std::string text = "left over", problem;
    EXPECT_FALSE(ReadKeyFile(c.path, text, problem, nullptr, 1000)) << c.path;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    EXPECT_EQ(text, "");
  }
}

TEST(KeyFile, APipeIsReadWhenItsWriterComes) {
  const ScratchDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    ::usleep(100'000);  // the reader is waiting by then
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ab", 2), 2);
    ::usleep(50'000);
    ASSERT_EQ(::write(fd, "{Enter}", 7), 7);
    ::close(fd);
  });
  std::string text, problem;
  EXPECT_TRUE(ReadKeyFile(fifo, text, problem, nullptr));
  writer.join();
  EXPECT_EQ(text, "ab{Enter}");
}

TEST(KeyFile, ASignalEndsTheWaitForAWriter) {
  const ScratchDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WakingInterrupt interrupt;
  std::thread raise([&] {
    ::usleep(100'000);
    interrupt.Raise(SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  std::string text, problem;
  EXPECT_FALSE(ReadKeyFile(fifo, text, problem, &interrupt));
  raise.join();
  EXPECT_EQ(problem, "");  // not a problem of the file: the program stops
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace chirovista
