// The printer report: the ready screen, the printout and its pages.
#include "report/printer_report.h"

#include <array>
#include <string>

#include "platform/core/paper.h"
#include "platform/devices/keys.h"
#include "reading/endings.h"
#include "report/paragraph_catalogue.h"
#include "screen/placement.h"

namespace chirovista {
namespace {

constexpr int kFrameColour = 14;
constexpr int kTextColour = 7;
constexpr int kBlue = 1;
constexpr int kBreakAt = 57;      // a page test at this count breaks the page
constexpr int kFooterLine = 64;   // the page is filled up to this count
constexpr int kHeaderLines = 14;  // the count after the page-1 header
constexpr int kHeadingLines = 8;  // a heading block on paper
constexpr int kNewPageLines = 4;  // the count at the top of a new page

// The progress line of each section on the ready screen.
constexpr std::array<int, kPalmLineCount> kProgressRows{8,  10, 12, 14,
                                                        16, 18, 20, 22};

void ReadyScreen(Platform& platform) {
  platform.SetViewport(0, 0, 639, 349, kBlue);
  platform.SetColors(kFrameColour, kBlue);
  platform.ClearScreen();
  DrawDoubleFrame(platform, 2, 2, 23, 79);
  PutLineAt(platform, 6, 2, FrameRow('\xC7', '\xC4', 76, '\xB6'));
  platform.SetColors(kTextColour);
  PutLineAt(platform, 4, 17, "READY TO PRINTOUT YOUR PALM ANALYSIS TO PRINTER");
  PutLineAt(platform, 10, 29, "PRESS <ENTER> TO PRINT");
  PutLineAt(platform, 12, 30, "PRESS <Esc> TO QUIT");
}

class Printout {
 public:
  Printout(Platform& platform, const PalmReading& reading)
      : platform_(platform), reading_(reading) {}

  void Send() {
    page_ = 1;
    Progress(PalmLine::kLife);
    platform_.PrinterTabTo(18);
    platform_.PrinterLine("NAME:" + std::string(40, '_'));
    platform_.PrinterLine("");
    platform_.PrinterTabTo(21);
    platform_.PrinterLine("YOUR PALM READING ANALYSIS ON " +
                          platform_.TodayString());
    platform_.PrinterLine("");
    Banner(PalmLine::kLife);
    platform_.PrinterLine("");
    count_ = kHeaderLines;
    for (const PalmLine line : kReadingOrder) {
      if (line != PalmLine::kLife) {
        Progress(line);
        platform_.PrinterLine("");
        Banner(line);
        platform_.PrinterLine("");
        count_ += kHeadingLines;
        PageBreak();
      }
      for (const ReadingParagraph* paragraph :
           SelectParagraphs(line, reading_[line])) {
        for (std::string_view text :
             ParagraphLines(*paragraph, Rendering::kPaper)) {
          platform_.PrinterTabTo(4);
          platform_.PrinterLine(text);
        }
        platform_.PrinterLine("");
        count_ += ParagraphRows(*paragraph);
        if (!IsLastSlot(*paragraph)) PageBreak();
      }
    }
    FinishReport();
  }

 private:
  void Progress(PalmLine line) {
    platform_.MoveCursor(kProgressRows[static_cast<std::size_t>(line)], 3);
    platform_.PutLine(SectionBanner(SectionTitle(line), 76));
  }

  void Banner(PalmLine line) {
    const std::string rule(80, '=');
    platform_.PrinterLine(rule);
    platform_.PrinterLine(SectionBanner(SectionTitle(line), 80));
    platform_.PrinterLine(rule);
  }

  void EmptyLines(int n) {
    for (int i = 0; i < n; ++i) platform_.PrinterLine("");
  }

  void Footer() {
    platform_.PrinterTabTo(36);
    platform_.PrinterText("Page");
    platform_.PrinterPutNumber(page_);
  }

  // The page test and the break it may make.
  void PageBreak() {
    if (count_ < kBreakAt) return;
    EmptyLines(kFooterLine - count_);
    Footer();
    ++page_;
    EmptyLines(5);
    count_ = kNewPageLines;
  }

  // The last page's counts are one off from an ordinary break's, so that its
  // footer lands where the printer's page ends.
  void FinishReport() {
    if (count_ >= kBreakAt) {
      --count_;
      PageBreak();
    }
    if (count_ > 5) {
      ++count_;
      EmptyLines(kFooterLine + 1 - count_);
      Footer();
      EmptyLines(3);
    }
  }

  Platform& platform_;
  const PalmReading& reading_;
  int count_ = 0;
  int page_ = 1;
};

}  // namespace

void SendPrintout(Platform& platform, const PalmReading& reading) {
  Printout(platform, reading).Send();
}

void PrintReport(Platform& platform, const PalmReading& reading) {
  ReadyScreen(platform);
  for (;;) {
    const std::string key = platform.WaitKey();
    if (key == std::string(1, kEnter)) break;
    if (key == std::string(1, kEsc)) {
      platform.SetColors(kFrameColour);
      platform.ClearScreen();
      platform.MoveCursor(1, 1);
      EndProgram();
    }
  }
  PutLineAt(platform, 10, 29, std::string(30, ' '));
  PutLineAt(platform, 12, 30, std::string(30, ' '));
  SendPrintout(platform, reading);
}

}  // namespace chirovista
