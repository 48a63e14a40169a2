// The printed analysis, byte for byte, and the report's screen.
#include "report/printer_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/run_control.h"
#include "report/paragraph_catalogue.h"
#include "support/headless_run.h"
#include "support/reading_script.h"

namespace chirovista::testing {
namespace {

const std::string kCrlf = "\r\n";

std::string Line(const std::string& text) { return text + kCrlf; }
std::string Empty(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kCrlf;
  return s;
}
// An 80-character line is ended by the printer itself, then once more.
std::string Full(const std::string& text80) { return text80 + kCrlf + kCrlf; }
std::string Stars(int n) {
  return std::string(static_cast<std::size_t>(n), '*');
}
std::string Footer(int page) {
  return std::string(35, ' ') + "Page " + std::to_string(page) + " " + kCrlf;
}
std::string Heading(const std::string& banner) {
  const std::string rule(80, '=');
  return Empty(1) + Full(rule) + Full(banner) + Full(rule) + Empty(1);
}

// The printout split into its lines (without their CR LF).
std::vector<std::string> Lines(const std::string& printed) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = printed.find(kCrlf, start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(printed.substr(start, end - start));
  }
  EXPECT_EQ(start, printed.size()) << "the printout ends inside a line";
  return lines;
}

std::vector<std::size_t> FooterIndexes(const std::vector<std::string>& lines) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(std::string(35, ' ') + "Page ", 0) == 0) at.push_back(i);
  }
  return at;
}

std::string Print(const Picks& picks) {
  const RunResult run = RunHeadless(MarksScript(picks) + " P {Enter} N");
  EXPECT_EQ(run.status, kExitNormal);
  return run.printed;
}

TEST(PrinterReport, NoMarksGivesThisExactPrintout) {
  const std::string expected =
      Empty(1) +  // the readiness test
      Line(std::string(17, ' ') + "NAME:" + std::string(40, '_')) + Empty(1) +
      Line(std::string(20, ' ') + "YOUR PALM READING ANALYSIS ON 03-07-1991") +
      Empty(1) + Full(std::string(80, '=')) +
      Full(Stars(37) + " LIFE " + Stars(37)) + Full(std::string(80, '=')) +
      Empty(1) + Heading(Stars(30) + " ABILITY TO SUCCEED " + Stars(30)) +
      Heading(Stars(32) + " YOUR LOVE LIFE " + Stars(32)) +
      Heading(Stars(29) + " YOUR FORTUNE IN LIFE " + Stars(29)) +
      Heading(Stars(30) + " YOUR MARRIAGE LIFE " + Stars(30)) +
      Heading(Stars(31) + " TRAVEL AND LUCK " + Stars(32)) +
      Heading(Stars(37) + " FAME " + Stars(37)) + Empty(2) + Footer(1) +
      Empty(5) + Heading(Stars(36) + " HEALTH " + Stars(36)) + Empty(52) +
      Footer(2) + Empty(3);
  EXPECT_EQ(Print({}), expected);
  EXPECT_EQ(FooterIndexes(Lines(expected)).front(), 62u);  // the 63rd line
}

TEST(PrinterReport, AllFiftyMarksGiveFivePagesOfSixtySixLines) {
  const std::vector<std::string> lines = Lines(Print(AllPicks()));
  const std::vector<std::size_t> footers = FooterIndexes(lines);
  ASSERT_EQ(footers.size(), 5u);
  for (std::size_t i = 0; i < footers.size(); ++i) {
    EXPECT_EQ(lines[footers[i]], Footer(static_cast<int>(i) + 1).substr(0, 42));
    if (i > 0) {
      EXPECT_EQ(footers[i] - footers[i - 1], 66u) << "page " << i + 1;
    }
  }
  // The last non-empty line before each footer.
  auto last_text_before = [&](std::size_t footer) {
    std::size_t i = footer - 1;
    while (lines[i].empty()) --i;
    return lines[i];
  };
  auto paragraph_end = [](PalmLine line, int option) {
    for (const ReadingParagraph& p : kParagraphs) {
      if (p.line == line && p.option == option) {
        return "   " + std::string(ParagraphLines(p, Rendering::kPaper).back());
      }
    }
    return std::string();
  };
  EXPECT_EQ(last_text_before(footers[0]), paragraph_end(PalmLine::kHead, 1));
  EXPECT_EQ(last_text_before(footers[1]), paragraph_end(PalmLine::kHeart, 5));
  EXPECT_EQ(last_text_before(footers[2]),
            paragraph_end(PalmLine::kMarriage, 2));
  EXPECT_EQ(last_text_before(footers[3]), std::string(80, '='));
  std::size_t rule = footers[3] - 1;
  while (lines[rule].empty()) --rule;
  EXPECT_EQ(lines[rule - 2], Stars(37) + " FAME " + Stars(37));
  EXPECT_EQ(last_text_before(footers[4]), paragraph_end(PalmLine::kHealth, 5));
  // The paragraph's own empty line, 14 more before the last footer, 3
  // after it, then the end.
  for (std::size_t i = footers[4] - 15; i < footers[4]; ++i) {
    EXPECT_EQ(lines[i], "");
  }
  EXPECT_NE(lines[footers[4] - 16], "");
  EXPECT_EQ(lines.size(), footers[4] + 4);
  // Life option 4 ends as printed.
  bool found = false;
  for (const std::string& l : lines)
    found |= l == "   more zest into your life!!";
  EXPECT_TRUE(found);
}

// The page count the report keeps, worked out from the catalogue's line
// counts, to find readings that end the report at a chosen count.
struct CountAfter {
  int last_slot = 0;    // after the last slot, before the finish
  int health_four = 0;  // right after health option 4's page test
};

CountAfter Simulate(const Picks& picks) {
  CountAfter result;
  int count = 14;
  auto test = [&count] {
    if (count >= 57) count = 4;
  };
  for (std::size_t i = 0; i < kPalmLineCount; ++i) {
    if (i > 0) {
      count += 8;
      test();
    }
    for (int k : picks[i]) {
      for (const ReadingParagraph& p : kParagraphs) {
        if (static_cast<std::size_t>(p.line) == i && p.option == k) {
          count += ParagraphRows(p);
        }
      }
      if (i == 7 && k == 4) {
        test();
        result.health_four = count;
      } else if (!(i == 7 && k == 5)) {
        test();
      }
    }
  }
  result.last_slot = count;
  return result;
}

// A deterministic walk through readings until `want` holds.
template <typename Want>
Picks FindReading(Want want) {
  std::uint32_t state = 12345;
  for (int attempt = 0; attempt < 200000; ++attempt) {
    Picks picks;
    for (std::size_t i = 0; i < kPalmLineCount; ++i) {
      for (int k = 1; k <= kOptionCounts[i]; ++k) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) < 5) picks[i].push_back(k);
      }
    }
    if (want(picks)) return picks;
  }
  ADD_FAILURE() << "no reading found";
  return {};
}

TEST(PrinterReport, LastPageEndsByItsCount) {
  struct Case {
    int count;
    int empty_before_footer;
    bool breaks;  // closed by a page break, with no further footer
  };
  const std::vector<Case> cases = {{57, 8, false},
                                   {58, 7, true},
                                   {59, 6, true},
                                   {60, 5, true},
                                   {30, 34, false}};
  for (const Case& c : cases) {
    const Picks picks = FindReading([&](const Picks& p) {
      return Simulate(p).last_slot == c.count && !p[7].empty() &&
             p[7].back() == 5;
    });
    const std::vector<std::string> lines = Lines(Print(picks));
    const std::vector<std::size_t> footers = FooterIndexes(lines);
    ASSERT_FALSE(footers.empty());
    const std::size_t last = footers.back();
    // The empty lines sent, after the last paragraph's own empty line.
    for (int i = 1; i <= c.empty_before_footer + 1; ++i) {
      EXPECT_EQ(lines[last - i], "") << "count " << c.count;
    }
    EXPECT_NE(lines[last - c.empty_before_footer - 2], "")
        << "count " << c.count;
    EXPECT_EQ(lines.size(), last + 1 + (c.breaks ? 5 : 3))
        << "count " << c.count;
    for (std::size_t i = 1; i + 1 < footers.size(); ++i) {
      EXPECT_EQ(footers[i] - footers[i - 1], 66u);
    }
    // The last footer stands on line 66 of its page from a count of 57 on,
    // one line later than every other footer.
    ASSERT_GT(footers.size(), 1u);
    EXPECT_EQ(last - footers[footers.size() - 2], c.count >= 57 ? 67u : 66u)
        << "count " << c.count;
  }
}

TEST(PrinterReport, BreakAtHealthFourLeavesTheEmptyPageWithoutFooter) {
  const Picks picks = FindReading([](const Picks& p) {
    return Simulate(p).health_four == 4 && !p[7].empty() && p[7].back() == 4;
  });
  const std::vector<std::string> lines = Lines(Print(picks));
  const std::vector<std::size_t> footers = FooterIndexes(lines);
  ASSERT_FALSE(footers.empty());
  EXPECT_EQ(lines.size(), footers.back() + 6);  // the break's 5 empty lines
  for (std::size_t i = footers.back() + 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], "");
}

TEST(PrinterReport, ReadyScreenProgressLinesAndEsc) {
  const RunResult run = RunHeadless(MarksScript({}) + " P x {Up} {Enter} N");
  ASSERT_EQ(run.status, kExitNormal);
  const Snapshot& ready = run.After("P");
  EXPECT_EQ(ready.Cells(2, 2, 4), "╔══");
  EXPECT_EQ(ready.Cells(2, 77, 79), "══╗");
  EXPECT_EQ(ready.Cells(6, 2, 3), "╟─");
  EXPECT_EQ(ready.Cells(6, 79, 79), "╢");
  EXPECT_EQ(ready.Cells(23, 2, 2), "╚");
  EXPECT_EQ(ready.Cells(15, 79, 79), "║");
  EXPECT_EQ(ready.Cells(4, 17, 63),
            "READY TO PRINTOUT YOUR PALM ANALYSIS TO PRINTER");
  EXPECT_EQ(ready.Cells(10, 29, 50), "PRESS <ENTER> TO PRINT");
  EXPECT_EQ(ready.Cells(12, 30, 48), "PRESS <Esc> TO QUIT");
  EXPECT_EQ(run.After("x").pixels, ready.pixels);  // x and {Up} ignored
  EXPECT_EQ(run.After("{Up}").pixels, ready.pixels);
  const RunResult esc = RunHeadless(MarksScript({}) + " P {Esc}");
  EXPECT_EQ(esc.status, kExitNormal);
  EXPECT_EQ(esc.printed, "\r\n");  // only the readiness test
  EXPECT_EQ(esc.last().Pixel(300, 100), 0);
}

TEST(PrinterReport, ScreenAfterThePrintoutShowsEveryProgressLine) {
  DirectPlatform direct("{Enter}");
  PalmReading reading;
  reading[PalmLine::kLife][0] = Mark::kYes;
  PrintReport(direct.platform, reading);
  const Snapshot s = Snap(direct.platform.display());
  const std::vector<std::string> banners = {
      Stars(35) + " LIFE " + Stars(35),
      Stars(28) + " ABILITY TO SUCCEED " + Stars(28),
      Stars(30) + " YOUR LOVE LIFE " + Stars(30),
      Stars(27) + " YOUR FORTUNE IN LIFE " + Stars(27),
      Stars(28) + " YOUR MARRIAGE LIFE " + Stars(28),
      Stars(29) + " TRAVEL AND LUCK " + Stars(30),
      Stars(35) + " FAME " + Stars(35),
      Stars(34) + " HEALTH " + Stars(34)};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.Cells(8 + 2 * i, 3, 78), banners[i]) << i;
    if (i < 7) {
      EXPECT_EQ(s.Cells(9 + 2 * i, 3, 78), std::string(76, ' ')) << i;
    }
  }
  EXPECT_EQ(s.Cells(4, 17, 63),
            "READY TO PRINTOUT YOUR PALM ANALYSIS TO PRINTER");
  EXPECT_EQ(s.Cells(10, 29, 58).find("PRESS"), std::string::npos);
  EXPECT_EQ(s.Cells(12, 30, 59).find("PRESS"), std::string::npos);
  EXPECT_EQ(s.palette[0], 1);
  EXPECT_NE(direct.target.data.find("   Unhealthy? Sick?"), std::string::npos);
}

TEST(PrinterReport, FailureInTheMiddleEndsThroughTheFatalReport) {
  // 200 bytes taken, then the printer is not ready.
  const RunResult run =
      RunHeadless(MarksScript({}) + " P {printer:fail-after:200} {Enter} x");
  EXPECT_EQ(run.status, kExitFatal);
  // The readiness test's 2 bytes went before the directive took effect.
  EXPECT_EQ(run.printed.size(), 202u);
  EXPECT_EQ(run.printed.substr(0, 2), "\r\n");
  const Snapshot& report = run.Showing("Device timeout");
  EXPECT_NE(report.text.find("Device timeout"), std::string::npos);
  EXPECT_NE(report.text.find("Hit any key to return to system"),
            std::string::npos);
  // The screen of the failure shows the progress reached so far.
  EXPECT_EQ(report.Cells(8, 3, 40), Stars(35) + " LI");
  EXPECT_EQ(run.events.back(), "exit 1");
  EXPECT_EQ(run.Count("printer error not-ready"), 1);
}

}  // namespace
}  // namespace chirovista::testing
