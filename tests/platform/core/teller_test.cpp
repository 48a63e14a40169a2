// When the teller tells, decided once for every edition: at each look for
// a key, whether the program waited for it or it was typed ahead.
#include "platform/core/teller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace chirovista {
namespace {

using testing::RunHeadless;
using testing::RunSetup;

class Lines : public Listener {
 public:
  explicit Lines(LineForm form) : form_(form) {}
  LineForm form() const override { return form_; }
  void Tell(const Telling& /*telling*/,
            const std::vector<std::string>& lines) override {
    told.insert(told.end(), lines.begin(), lines.end());
  }
  void Ended(const std::string& line) override { told.push_back(line); }
  std::vector<std::string> told;

 private:
  LineForm form_;
};

std::vector<std::string> Told(std::string_view script,
                              LineForm form = LineForm::kUtf8Text) {
  Lines lines(form);
  RunSetup setup;
  setup.listener = &lines;
  RunHeadless(script, setup);
  return lines.told;
}

TEST(Teller, KeysTypedAheadAreToldAsKeysTypedAtEachWait) {
  // Every menu left with 0: no pick's look-ahead is met, so the program
  // does the same with the keys all at once as one at each wait.
  const std::vector<std::string> one_by_one = Told("{Enter}00000000P{Enter}N");
  EXPECT_EQ(Told("[{Enter}00000000P{Enter}N]"), one_by_one);
  EXPECT_EQ(Told("[{Enter}0000][0000P][{Enter}N]"), one_by_one);
  ASSERT_FALSE(one_by_one.empty());
  EXPECT_EQ(one_by_one.back(), "The program ended.");
  for (const char* line : {"HEALTH-LINE MENU", "RUN IT AGAIN?!"}) {
    EXPECT_NE(std::find(one_by_one.begin(), one_by_one.end(), line),
              one_by_one.end())
        << line;
  }
}

TEST(Teller, AKeyDroppedByAPicksLookAheadIsNotSaidTaken) {
  const std::vector<std::string> told = Told("{Enter}[1234]{Esc}");
  const auto said = [&](const char* line) {
    return std::find(told.begin(), told.end(), line) != told.end();
  };
  EXPECT_TRUE(said("LONG AND CLEARLY MARKED"));
  EXPECT_TRUE(said("2 ignored"));
  EXPECT_TRUE(said("3 ignored"));
  EXPECT_TRUE(said("LONG OR SHORT BUT WAVERY"));
  EXPECT_FALSE(said("2 already taken"));
}

TEST(Teller, EachListenerHasItsForm) {
  const std::vector<std::string> spoken =
      Told("{Enter}000000{Esc}", LineForm::kSpoken);
  const std::vector<std::string> ascii =
      Told("{Enter}000000{Esc}", LineForm::kAsciiText);
  const auto has = [](const std::vector<std::string>& lines, const char* l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has(spoken, "TRAVEL-LINE (TL) and BRACELETS"));
  EXPECT_TRUE(has(spoken, "BRACELETS"));
  EXPECT_TRUE(has(ascii, "TRAVEL-LINE (TL) & BRACELETS"));
  EXPECT_TRUE(has(ascii, "^ BRACELETS"));
  for (const std::string& line : ascii) {
    for (const char c : line) EXPECT_GE(c, 0) << line;
  }
}

// Every key that arrives is logged once, a burst's too.
TEST(Teller, EveryKeyThatArrivesIsLogged) {
  const auto run = RunHeadless("[{Enter}0]{Esc}");
  EXPECT_EQ(run.Count("key {Enter}"), 1);
  EXPECT_EQ(run.Count("key 0"), 1);
  EXPECT_EQ(run.Count("key {Esc}"), 1);
}

}  // namespace
}  // namespace chirovista
