// The paragraph catalogue: the rules every paragraph keeps, the selection
// and the banners.
#include "report/paragraph_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/paper.h"

namespace chirovista {
namespace {

struct Expected {
  PalmLine line;
  int option;
  int lines;
  const char* opening;  // after the three-space indent
};

// clang-format off
const std::vector<Expected> kExpected = {
    {PalmLine::kLife, 1, 4, "Unhealthy? Sick? Who? Me? Never!"},
    {PalmLine::kLife, 2, 4, "Your life line may be short but that"},
    {PalmLine::kLife, 3, 4, "Lady Luck is with you!!!!"},
    {PalmLine::kLife, 4, 4, "You're a pretty healthy person but I do"},
    {PalmLine::kLife, 5, 4, "Gee, you do have a sickly nature!"},
    {PalmLine::kLife, 6, 3, "Your health is pretty good but you may"},
    {PalmLine::kLife, 7, 3, "My goodness, you are indeed an adventurous person,"},
    {PalmLine::kHead, 1, 4, "I should imagine you are a mature and"},
    {PalmLine::kHead, 2, 3, "You really enjoy life that's for sure!!"},
    {PalmLine::kHead, 3, 4, "You're the type of person who charges through"},
    {PalmLine::kHead, 4, 2, "All I can say is that you are a direct, honest and intelligent person."},
    {PalmLine::kHead, 5, 3, "Wake up!!  Stop daydreaming!!"},
    {PalmLine::kHead, 6, 3, "Talk of an elephant not forgetting"},
    {PalmLine::kHead, 7, 3, "Creativity is your line!!"},
    {PalmLine::kHead, 8, 3, "The chains along your head line show that"},
    {PalmLine::kHeart, 1, 3, "There's definitely no need to worry about your"},
    {PalmLine::kHeart, 2, 3, "Your love life is not too bad at"},
    {PalmLine::kHeart, 3, 3, "Sometimes you should just show your feelings, not"},
    {PalmLine::kHeart, 4, 3, "You're a warm and affectionate person and not"},
    {PalmLine::kHeart, 5, 4, "You lead a normal happy love life if"},
    {PalmLine::kHeart, 6, 3, "The star on your heart line tells me"},
    {PalmLine::kHeart, 7, 4, "You are a romantic at heart but at"},
    {PalmLine::kHeart, 8, 2, "Due to your sweet, romantic and warm nature,"},
    {PalmLine::kHeart, 9, 4, "Let go of the reins a little bit!!!"},
    {PalmLine::kMoney, 1, 4, "You have the 'Midas touch'!!"},
    {PalmLine::kMoney, 2, 2, "No need to worry, that's for sure!!"},
    {PalmLine::kMoney, 3, 3, "Lucky you!!  Well, at least you were born"},
    {PalmLine::kMoney, 4, 3, "You were present when wealth was shared and"},
    {PalmLine::kMarriage, 1, 2, "Your marriage is destined to last!! That's a comforting piece of news,"},
    {PalmLine::kMarriage, 2, 3, "Wedding bells are ringing in the distance."},
    {PalmLine::kMarriage, 3, 4, "Somehow, I predict that you will go through"},
    {PalmLine::kMarriage, 4, 4, "From looking at your marriage line, I can"},
    {PalmLine::kMarriage, 5, 4, "Prepare yourself!!  Your marriage may end up on"},
    {PalmLine::kMarriage, 6, 3, "You will suffer a separation between your partner"},
    {PalmLine::kMarriage, 7, 3, "I doubt if wedding bells will ever ring"},
    {PalmLine::kTravelAndBracelets, 1, 4, "You must like travelling or something!"},
    {PalmLine::kTravelAndBracelets, 2, 4, "Is travelling part of your job?"},
    {PalmLine::kTravelAndBracelets, 3, 3, "Your health affects whatever travelling you may do."},
    {PalmLine::kTravelAndBracelets, 4, 3, "By possessing these clear braclets on you hand,"},
    {PalmLine::kTravelAndBracelets, 5, 2, "For each braclet on your hand, you can"},
    {PalmLine::kFame, 1, 3, "There's a question which almost everybody asks"},
    {PalmLine::kFame, 2, 3, "Worried about whether you will reach the 'top"},
    {PalmLine::kFame, 3, 4, "In the eye of the public? Yes, but"},
    {PalmLine::kFame, 4, 3, "You are indeed a connoiseur!!"},
    {PalmLine::kFame, 5, 3, "Success is prominent in your life but you"},
    {PalmLine::kHealth, 1, 2, "There's no need to worry about your health!"},
    {PalmLine::kHealth, 2, 2, "You are pretty energetic and full of vitality."},
    {PalmLine::kHealth, 3, 3, "Take life a bit more easy!"},
    {PalmLine::kHealth, 4, 2, "I think you better take more care of"},
    {PalmLine::kHealth, 5, 3, "Your life is pretty free from any illness"},
};
// clang-format on

TEST(ParagraphCatalogue, EveryParagraphKeepsTheBindingRules) {
  ASSERT_EQ(kParagraphs.size(), kExpected.size());
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    const ReadingParagraph& p = kParagraphs[i];
    const Expected& e = kExpected[i];
    const std::string where =
        std::string(SectionTitle(e.line)) + std::to_string(e.option);
    EXPECT_EQ(p.line, e.line) << where;
    EXPECT_EQ(p.option, e.option) << where;
    for (const Rendering r : {Rendering::kScreen, Rendering::kPaper}) {
      const auto lines = ParagraphLines(p, r);
      ASSERT_EQ(static_cast<int>(lines.size()), e.lines) << where;
      EXPECT_EQ(lines[0].substr(0, 3), "   ") << where;
      EXPECT_EQ(std::string(lines[0].substr(3)).rfind(e.opening, 0), 0u)
          << where;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_FALSE(lines[k].empty()) << where;
        EXPECT_LE(lines[k].size(), 75u) << where << " line " << k + 1;
        if (k > 0) {
          EXPECT_NE(lines[k][0], ' ') << where << " line " << k + 1;
        }
        for (char c : lines[k]) EXPECT_TRUE(c >= 32 && c < 127) << where;
      }
    }
    EXPECT_EQ(ParagraphRows(p), e.lines + 1);
  }
}

TEST(ParagraphCatalogue, TheTwoParagraphsGivenInFullAndLifeFour) {
  const auto head4 = ParagraphLines(kParagraphs[7 + 3], Rendering::kScreen);
  EXPECT_EQ(head4[1], "Let's keep things short and sweet, shall we??");
  const auto marriage1 =
      ParagraphLines(kParagraphs[7 + 8 + 9 + 4], Rendering::kPaper);
  EXPECT_EQ(marriage1[1], "right?? ");  // its trailing space belongs to it
  const ReadingParagraph& life4 = kParagraphs[3];
  const std::string screen(ParagraphLines(life4, Rendering::kScreen)[3]);
  const std::string paper(ParagraphLines(life4, Rendering::kPaper)[3]);
  EXPECT_EQ(screen.substr(screen.size() - 5), "life.");
  EXPECT_EQ(paper.substr(paper.size() - 6), "life!!");
  // Every other line is the same on screen and paper.
  int differing = 0;
  for (const ReadingParagraph& p : kParagraphs) {
    differing += ParagraphLines(p, Rendering::kScreen) !=
                 ParagraphLines(p, Rendering::kPaper);
  }
  EXPECT_EQ(differing, 1);
}

TEST(ParagraphCatalogue, SelectionFollowsTheMarksInOptionOrder) {
  LineMarks marks{};
  EXPECT_TRUE(SelectParagraphs(PalmLine::kHeart, marks).empty());
  marks[2] = Mark::kYes;
  marks[0] = Mark::kYes;
  marks[1] = Mark::kNo;
  const auto selected = SelectParagraphs(PalmLine::kHeart, marks);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0]->option, 1);
  EXPECT_EQ(selected[1]->option, 3);
  EXPECT_EQ(selected[0]->line, PalmLine::kHeart);
  LineMarks all;
  all.fill(Mark::kYes);
  std::size_t total = 0;
  for (const PalmLine line : kReadingOrder)
    total += SelectParagraphs(line, all).size();
  EXPECT_EQ(total, 50u);
}

TEST(ParagraphCatalogue, BannersHaveTheirWidthAndStars) {
  struct Case {
    PalmLine line;
    const char* title;
    int left80, right80, left76, right76;
  };
  const std::vector<Case> cases = {
      {PalmLine::kLife, " LIFE ", 37, 37, 35, 35},
      {PalmLine::kHead, " ABILITY TO SUCCEED ", 30, 30, 28, 28},
      {PalmLine::kHeart, " YOUR LOVE LIFE ", 32, 32, 30, 30},
      {PalmLine::kMoney, " YOUR FORTUNE IN LIFE ", 29, 29, 27, 27},
      {PalmLine::kMarriage, " YOUR MARRIAGE LIFE ", 30, 30, 28, 28},
      {PalmLine::kTravelAndBracelets, " TRAVEL AND LUCK ", 31, 32, 29, 30},
      {PalmLine::kFame, " FAME ", 37, 37, 35, 35},
      {PalmLine::kHealth, " HEALTH ", 36, 36, 34, 34},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SectionTitle(c.line), c.title);
    EXPECT_EQ(SectionBanner(c.title, 80), std::string(c.left80, '*') + c.title +
                                              std::string(c.right80, '*'));
    EXPECT_EQ(SectionBanner(c.title, 76), std::string(c.left76, '*') + c.title +
                                              std::string(c.right76, '*'));
    // Read back, as the page makes a heading of it: the words alone.
    const std::string banner = SectionBanner(c.title, 80);
    const auto title = ReadSectionBanner(banner);
    ASSERT_TRUE(title.has_value()) << banner;
    const std::string words(c.title);
    EXPECT_EQ(banner.substr(title->begin, title->end - title->begin),
              words.substr(1, words.size() - 2));
  }
  for (const char* line :
       {"", "*****", "** **", "* LIFE", "LIFE *", "A * B *", "=== LIFE ==="}) {
    EXPECT_FALSE(ReadSectionBanner(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace chirovista
