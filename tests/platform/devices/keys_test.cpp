// The key buffer: what a poll and a blocking read give of each key.
#include "platform/devices/keys.h"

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

namespace chirovista {
namespace {

TEST(KeyBuffer, PollAndWaitTextsOfOrdinaryAndExtendedKeys) {
  KeyBuffer keys;
  EXPECT_EQ(keys.TakePollText(), "");
  EXPECT_EQ(keys.TakePollText(), "");
  keys.Push(Key::Extended(59));
  keys.Push(Key::Char('y'));
  keys.Push(Key::Char('Y'));
  keys.Push(Key::Extended(59));
  keys.Push(Key::Char(13));
  EXPECT_EQ(keys.TakePollText(), std::string("\0\x3B", 2));
  EXPECT_EQ(keys.TakePollText(), "y");
  EXPECT_EQ(keys.TakePollText(), "Y");
  EXPECT_EQ(keys.TakeWaitText(), std::string(1, '\0'));  // 59 is dropped
  EXPECT_EQ(keys.TakeWaitText(), "\r");
  EXPECT_TRUE(keys.empty());
}

TEST(KeyBuffer, ExtendedKeyComparesBelowZeroDigit) {
  const std::string f1("\0\x3B", 2);
  EXPECT_LT(f1, "0");
  EXPECT_GT(std::string(1, static_cast<char>(200)), "7");  // unsigned order
}

}  // namespace
}  // namespace chirovista
