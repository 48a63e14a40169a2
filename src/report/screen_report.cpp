// The screen report: heading blocks, paragraphs, page waits and the end.
#include "report/screen_report.h"

#include <string>

#include "platform/core/paper.h"
#include "platform/devices/keys.h"
#include "reading/endings.h"
#include "report/paragraph_catalogue.h"

namespace chirovista {
namespace {

constexpr int kTextColour = 14;
constexpr int kPromptColour = 15;
constexpr int kBlue = 1;
constexpr int kPageFull = 19;
// Long enough that each beep has ended and a gap follows before the next.
constexpr std::int64_t kBeepPauseUs = 110'000;

constexpr std::string_view kContinuePrompt = "<ENTER> TO CONTINUE";
constexpr std::string_view kFinishedPrompt =
    " FINISHED.....FINISHED.....FINISHED";

class ScreenReport {
 public:
  ScreenReport(Platform& platform, const PalmReading& reading)
      : platform_(platform), reading_(reading) {}

  void Show() {
    platform_.ClearScreen(ClearForm::kWholeScreen);
    platform_.SetColors(kTextColour, kBlue);
    platform_.ClearScreen();
    platform_.MoveCursor(2, 1);
    platform_.TabTo(21);
    platform_.PutLine("YOUR PALM READING ANALYSIS ON " +
                      platform_.TodayString());
    Heading(PalmLine::kLife);
    rows_ = 5;
    for (const PalmLine line : kReadingOrder) {
      if (line != PalmLine::kLife) {
        Heading(line);
        rows_ += 4;
        PageTest();
      }
      for (const ReadingParagraph* paragraph :
           SelectParagraphs(line, reading_[line])) {
        for (std::string_view text :
             ParagraphLines(*paragraph, Rendering::kScreen)) {
          platform_.TabTo(3);
          platform_.PutLine(text);
        }
        platform_.PutLine("");
        rows_ += ParagraphRows(*paragraph);
        if (!IsLastSlot(*paragraph)) PageTest();
      }
    }
    Finish();
  }

 private:
  void Heading(PalmLine line) {
    const std::string rule(80, '=');
    platform_.PutLine(rule);
    platform_.PutLine(SectionBanner(SectionTitle(line), 80));
    platform_.PutLine(rule);
    platform_.PutLine("");
  }

  void ShowContinuePrompt() {
    platform_.SetColors(kPromptColour, kBlue);
    platform_.MoveCursor(25, 1);
    platform_.PutText(kContinuePrompt);
    platform_.SetColors(kTextColour, kBlue);
  }

  // Reads keys until Enter; Esc ends the program.
  void AwaitEnter() {
    const std::string enter(1, kEnter);
    const std::string esc(1, kEsc);
    for (;;) {
      const std::string key = platform_.PollKey();
      if (key == enter) return;
      if (key == esc) {
        platform_.SetColors(kTextColour);
        platform_.ClearScreen();
        platform_.MoveCursor(1, 1);
        EndProgram();
      }
    }
  }

  void PageTest() {
    if (rows_ < kPageFull) return;
    ShowContinuePrompt();
    AwaitEnter();
    platform_.SetColors(kTextColour, kBlue);
    platform_.ClearScreen();
    ShowContinuePrompt();
    platform_.MoveCursor(2, 1);
    rows_ = 2;
  }

  void Finish() {
    platform_.Tone(400, 1);
    platform_.Pause(kBeepPauseUs);
    platform_.Tone(400, 1);
    platform_.Pause(kBeepPauseUs);
    platform_.Tone(400, 1);
    platform_.SetColors(kPromptColour, kBlue);
    platform_.MoveCursor(25, 35);
    platform_.PutText(kFinishedPrompt);
    AwaitEnter();
  }

  Platform& platform_;
  const PalmReading& reading_;
  int rows_ = 0;
};

}  // namespace

void ShowScreenReport(Platform& platform, const PalmReading& reading) {
  ScreenReport(platform, reading).Show();
}

}  // namespace chirovista
