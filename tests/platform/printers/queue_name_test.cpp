// Which queue names the command line takes, as a print server would.
#include "platform/printers/queue_name.h"

#include <gtest/gtest.h>

#include <string>

namespace chirovista {
namespace {

TEST(CupsQueueName, TakesWhatAServerTakes) {
  for (const char* name : {"PDF", "Office_Laser-2", "lp", "Drucker\xC3\xBC"}) {
    EXPECT_EQ(CupsQueueNameProblem(name), "") << name;
  }
  for (const char* name :
       {"a/b", "..\\x", "a b", "q#1", "q?x", "tab\there", "it's"}) {
    EXPECT_NE(CupsQueueNameProblem(name), "") << name;
  }
  EXPECT_NE(CupsQueueNameProblem(std::string(128, 'q')), "");
  EXPECT_EQ(CupsQueueNameProblem(std::string(127, 'q')), "");
}

}  // namespace
}  // namespace chirovista
