// Printouts as PDF paper, through the real program: the pages' text as
// pdftotext reads it, their count and size, one file per printout, and a
// full disk in the middle of one.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/devices/message.h"
#include "platform/print/pdf_target.h"
#include "support/child.h"
#include "support/reading_script.h"
#include "support/scratch.h"

namespace chirovista::testing {
namespace {

// What a command prints on stdout.
std::string Output(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      text.append(buffer, n);
    }
    ::pclose(pipe);
  }
  return text;
}

// Whether qpdf finds `pdf` sound: it exits 0 only for a file it had
// nothing to repair in (pdfinfo and pdftotext repair damage silently).
bool HaveQpdf() { return std::system("command -v qpdf >/dev/null") == 0; }
#define SKIP_WITHOUT_QPDF()                                 \
  if (!HaveQpdf())                                          \
  GTEST_SKIP() << "qpdf (Debian's qpdf) is not installed: " \
                  "no check that repairs nothing"
void ExpectSound(const std::string& pdf) {
  const int status =
      std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str());
  EXPECT_EQ(status, 0) << Output("qpdf --check '" + pdf + "' 2>&1");
}

// Lines without their trailing blanks, and with every run of blanks between
// words as one: pdftotext closes up a gap of two blanks between words (it
// reads word gaps, not characters); leading blanks and words stay exact.
std::vector<std::string> Normalised(const std::string& text,
                                    const std::string& line_end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(line_end, start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::erase(line, '\f');  // pdftotext's page breaks
    line.erase(line.find_last_not_of(' ') + 1);
    const std::size_t lead = line.find_first_not_of(' ');
    if (lead != std::string::npos) {
      std::string words = line.substr(lead);
      std::string closed;
      for (const char c : words) {
        if (c == ' ' && !closed.empty() && closed.back() == ' ') continue;
        closed += c;
      }
      lines.push_back(std::string(lead, ' ') + closed);
    }
    start = end + line_end.size();
  }
  return lines;
}

// The text printout's bytes as UTF-8 (code page 437 is ASCII in a report
// but for a few characters, which pdftotext gives as their Unicode forms).
std::string Utf8Of(const std::string& cp437) {
  std::string text;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) text += c;
  }
  return text;
}

struct PdfPrintout : ::testing::Test {
  ScratchDir dir;
  // Prints `script` both to NAME.pdf and to a text file.
  void PrintBoth(const std::string& script, const std::string& paper) {
    for (const char* target : {"out.pdf", "out.txt"}) {
      const ChildResult run =
          RunChild({"--headless", "--date", "1991-03-07", "--keys", script,
                    "--printer", target, "--paper", paper},
                   dir.path());
      ASSERT_EQ(run.status, 0) << run.err;
    }
  }
};

TEST_F(PdfPrintout, PagesHoldTheLinesOfTheTextPrintout) {
  SKIP_WITHOUT_QPDF();
  struct Case {
    const char* name;
    std::string script;
    const char* paper;
    const char* size;
  };
  const std::string none = MarksScript({}) + "P{Enter}N";
  const std::string all = MarksScript(AllPicks()) + "P{Enter}N";
  const std::string again =
      MarksScript(AllPicks()) + "P{Enter}Y" + MarksScript({}) + "P{Enter}N";
  const std::vector<Case> cases = {
      {"no marks", none, "letter", "612 x 792 pts (letter)"},
      {"all fifty marks", all, "a4", "595.276 x 841.89 pts (A4)"},
      {"a run again", again, "letter", "612 x 792 pts (letter)"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove(entry.path());
    }
    PrintBoth(c.script, c.paper);
    const std::string printed = ReadWholeFile(dir / "out.txt");
    // One PDF a printout: split the text printout where each began.
    std::vector<std::string> printouts;
    for (std::size_t at = 0; at < printed.size();) {
      const std::size_t next =
          printed.find("\r\n                 NAME:", at + 3);
      const std::size_t end = next == std::string::npos ? printed.size() : next;
      printouts.push_back(printed.substr(at, end - at));
      at = end;
    }
    ASSERT_EQ(printouts.size(), c.script == again ? 2u : 1u) << c.name;
    for (std::size_t i = 0; i < printouts.size(); ++i) {
      const std::string pdf =
          dir / (i == 0 ? "out.pdf" : "out-" + std::to_string(i + 1) + ".pdf");
      ASSERT_TRUE(std::filesystem::exists(pdf)) << c.name << " " << pdf;
      ExpectSound(pdf);
      const std::string text = Output("pdftotext -layout '" + pdf + "' -");
      EXPECT_EQ(Normalised(text, "\n"),
                Normalised(Utf8Of(printouts[i]), "\r\n"))
          << c.name << " printout " << i + 1;
      const std::string info = Output("pdfinfo '" + pdf + "'");
      const std::size_t line_ends = static_cast<std::size_t>(
          std::count(printouts[i].begin(), printouts[i].end(), '\n'));
      EXPECT_NE(info.find("Pages:           " +
                          std::to_string((line_ends + 65) / 66) + "\n"),
                std::string::npos)
          << c.name << ": " << line_ends << " lines\n"
          << info;
      EXPECT_NE(info.find(c.size), std::string::npos) << info;
    }
  }
}

// A run killed between a page's copy and its rename leaves the copy: the
// next printout to that folder removes it, and only copies whose run is
// gone.
TEST_F(PdfPrintout, CopiesOfRunsThatAreGoneAreRemoved) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead =
      ".chirovista-" + std::to_string(gone) + "-a1b2c3d4e5.pdf";
  const std::string dead_first =
      ".chirovista-" + std::to_string(gone) + "-Xy12Zq";
  const std::string alive =
      ".chirovista-" + std::to_string(::getpid()) + "-a1b2c3d4e5.pdf";
  const std::string other = ".chirovista-notes.pdf";
  for (const std::string& name : {dead, dead_first, alive, other}) {
    testing::WriteWholeFile(dir / name, "%PDF-1.4 a page's copy\n");
  }
  const ChildResult run =
      RunChild({"--headless", "--keys", MarksScript({}) + "P{Enter}N",
                "--printer", "out.pdf"},
               dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / dead));
  EXPECT_FALSE(std::filesystem::exists(dir / dead_first));
  EXPECT_TRUE(std::filesystem::exists(dir / alive)) << "a live run's copy";
  EXPECT_TRUE(std::filesystem::exists(dir / other)) << "not a copy's name";
  EXPECT_TRUE(std::filesystem::exists(dir / "out.pdf"));
}

TEST_F(PdfPrintout, ALaterPrintoutNeverOverwritesAnEarlierOne) {
  const std::string script = MarksScript({}) + "P{Enter}N";
  ASSERT_EQ(RunChild({"--headless", "--keys", script, "--printer", "out.pdf"},
                     dir.path())
                .status,
            0);
  const std::string first = ReadWholeFile(dir / "out.pdf");
  const ChildResult second =
      RunChild({"--headless", "--keys", MarksScript(AllPicks()) + "P{Enter}N",
                "--printer", "out.pdf"},
               dir.path());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.err,
            "chirovista: the printout went to " + (dir / "out-2.pdf") + "\n");
  EXPECT_EQ(ReadWholeFile(dir / "out.pdf"), first);
  EXPECT_TRUE(std::filesystem::exists(dir / "out-2.pdf"));
  // A name with a line end, an escape and a bell is made as it is, and
  // shown in printable form: nothing of it reaches the terminal raw.
  const ChildResult odd = RunChild(
      {"--headless", "--keys", script, "--printer", "n\nx\x1b]0;t\a.pdf"},
      dir.path());
  EXPECT_EQ(odd.status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "n\nx\x1b]0;t\a.pdf"));
  EXPECT_EQ(odd.err, "chirovista: the printout went to " + dir.path() +
                         "/n\\x0ax\\x1b]0;t\\x07.pdf\n");
  // A missing directory is a printer that is not there.
  const ChildResult missing =
      RunChild({"--headless", "--keys", MarksScript({}) + "P{Esc}", "--printer",
                "no-such-dir/out.pdf", "--trace", "trace"},
               dir.path());
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(
      ReadWholeFile(dir / "trace/events.log").find("printer error unavailable"),
      std::string::npos);
}

// The page being written goes to a new file of its own: nothing planted
// beside the printout is opened, and a FIFO there cannot stop the program.
TEST_F(PdfPrintout, WhatIsPlantedBesideThePrintoutIsNeverOpened) {
  ASSERT_EQ(::mkfifo((dir / "out.pdf.part").c_str(), 0600), 0);
  WriteWholeFile(dir / "out-2.pdf.part", "someone's file");
  const std::string script =
      MarksScript(AllPicks()) + "P{Enter}Y" + MarksScript({}) + "P{Enter}N";
  Child child({"--headless", "--keys", script, "--printer", "out.pdf"},
              dir.path());
  const ChildResult run = child.Wait(std::chrono::seconds(20));
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(dir / "out-2.pdf.part"), "someone's file");
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "out.pdf.part"));
  for (const char* name : {"out.pdf", "out-2.pdf"}) {
    EXPECT_EQ(Output("pdfinfo " + (dir / name) + " | grep -c '^Pages:'"), "1\n")
        << name;
  }
  // Nothing of the pages' own files is left.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"child-stderr", "child-stdout",
                                             "out-2.pdf", "out-2.pdf.part",
                                             "out.pdf", "out.pdf.part"}));
}

// A name whose printouts' names would not fit is refused before anything
// runs; the longest that fits prints its second printout too.
TEST_F(PdfPrintout, ANameAtTheLimitPrintsOneOverIsRefused) {
  const std::string script =
      MarksScript({}) + "P{Enter}Y" + MarksScript({}) + "P{Enter}N";
  const std::string longest = std::string(241 - 4, 'n') + ".pdf";
  const ChildResult fits = RunChild(
      {"--headless", "--keys", script, "--printer", longest}, dir.path());
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_TRUE(
      std::filesystem::exists(dir / (std::string(241 - 4, 'n') + "-2.pdf")));
  const ChildResult over = RunChild(
      {"--headless", "--keys", script, "--printer", "n" + longest}, dir.path());
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(std::count(over.err.begin(), over.err.end(), '\n'), 1);
  EXPECT_NE(over.err.find("241 bytes at most"), std::string::npos) << over.err;
}

// A disk with room for the finished printout but not for two copies of it
// still takes it: each page needs no more room than the file it makes.
TEST_F(PdfPrintout, ADiskWithRoomForThePrintoutAloneTakesIt) {
  SKIP_WITHOUT_QPDF();
  const std::string disk = dir / "disk";
  std::filesystem::create_directories(disk);
  // The five pages of every mark take 21 kB: six of tmpfs's 4 kB pages.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=28k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  }
  const ChildResult run =
      RunChild({"--headless", "--keys", MarksScript(AllPicks()) + "P{Enter}N",
                "--printer", disk + "/out.pdf"},
               dir.path());
  const std::string info = Output("pdfinfo '" + disk + "/out.pdf' 2>&1");
  ExpectSound(disk + "/out.pdf");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(disk)) {
    files.push_back(entry.path().filename().string());
  }
  ::umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  EXPECT_EQ(files, std::vector<std::string>{"out.pdf"});
}

TEST_F(PdfPrintout, AFullDiskLeavesTheEarlierPagesAsAValidPdf) {
  SKIP_WITHOUT_QPDF();
  const std::string disk = dir / "disk";
  std::filesystem::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): no full "
                    "disk to print to";
  }
  const ChildResult run =
      RunChild({"--headless", "--keys", MarksScript(AllPicks()) + "P{Enter}x",
                "--printer", disk + "/out.pdf"},
               dir.path());
  const std::string info = Output("pdfinfo '" + disk + "/out.pdf' 2>&1");
  const std::string text = Output("pdftotext -layout '" + disk + "/out.pdf' -");
  ExpectSound(disk + "/out.pdf");
  ::umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("Out of paper in printer output after byte"),
            std::string::npos)
      << run.err;
  EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
  EXPECT_EQ(info.find("Pages:           5"), std::string::npos) << info;
  EXPECT_NE(text.find("YOUR PALM READING ANALYSIS ON"), std::string::npos);
}

// The file is a whole PDF after each page, which is appended to what was
// there: the pages before are never written again. A character past ASCII
// on a later page brings its glyph along, and reads as itself.
TEST(PdfFile, GrowsByAWholePdfAtEachPage) {
  SKIP_WITHOUT_QPDF();
  ScratchDir dir;
  const std::string file = dir / "grow.pdf";
  PdfTarget target(file, Paper::kA4, CHIROVISTA_PDF_FONT);
  target.Open();
  // No file before the first page is whole.
  const std::string early = "half a page\r\n";
  target.Write(std::span(reinterpret_cast<const std::uint8_t*>(early.data()),
                         early.size()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::string before;
  for (int page = 1; page <= 3; ++page) {
    std::string lines;
    for (int row = page == 1 ? 2 : 1; row <= 66; ++row) {
      lines += row == 1 && page == 3 ? std::string("caf\x82 \xB0\xB1\xDB")
                                     : "page " + std::to_string(page) +
                                           " row " + std::to_string(row);
      lines += "\r\n";
    }
    target.Write(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()),
                           lines.size()));
    const std::string now = ReadWholeFile(file);
    EXPECT_EQ(now.substr(0, before.size()), before) << "page " << page;
    EXPECT_NE(Output("pdfinfo '" + file + "'")
                  .find("Pages:           " + std::to_string(page) + "\n"),
              std::string::npos)
        << "page " << page;
    ExpectSound(file);
    before = now;
  }
  // The font cut anew for the page past ASCII has a tag of its own.
  std::vector<std::string> tags;
  for (std::size_t at = 0;
       (at = before.find("/BaseFont /", at)) != std::string::npos; ++at) {
    tags.push_back(before.substr(at + 11, 7));
  }
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_NE(tags[0], tags[1]);
  for (const std::string& tag : tags) {
    EXPECT_EQ(tag.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 6u) << tag;
  }
  EXPECT_EQ(target.Finish().outcome, Delivery::Outcome::kDelivered);
  EXPECT_EQ(ReadWholeFile(file), before);  // nothing left to add
  const std::string third = Output("pdftotext -f 3 -l 3 '" + file + "' -");
  EXPECT_NE(third.find("caf\u00e9 \u2591\u2592\u2588"), std::string::npos)
      << third;
  EXPECT_NE(third.find("page 3 row 66"), std::string::npos) << third;
}

}  // namespace
}  // namespace chirovista::testing

namespace chirovista {
namespace {

std::string& KeptStderr() {
  static std::string kept;
  return kept;
}

// A file put in the printout's place between two pages is left alone: the
// next page is refused, not written over it.
TEST(PdfFile, AFileSwappedInBetweenPagesIsNotWrittenOver) {
  const testing::ScratchDir dir;
  const std::string file = dir / "swapped.pdf";
  PdfTarget target(file, Paper::kA4, CHIROVISTA_PDF_FONT);
  target.Open();
  std::string page;
  for (int row = 1; row <= 66; ++row) page += "a line\r\n";
  const auto bytes = [](const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                     text.size());
  };
  target.Write(bytes(page));
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string theirs = dir / "theirs";
  std::FILE* other = std::fopen(theirs.c_str(), "w");
  ASSERT_NE(other, nullptr);
  std::fputs("someone else's\n", other);
  std::fclose(other);
  ASSERT_EQ(std::rename(theirs.c_str(), file.c_str()), 0);
  EXPECT_THROW(target.Write(bytes(page)), PrinterError);
  std::FILE* now = std::fopen(file.c_str(), "r");
  ASSERT_NE(now, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, now), nullptr);
  std::fclose(now);
  EXPECT_STREQ(line, "someone else's\n");
  target.Close();
}

// A folder that takes no file is said on stderr, with why.
TEST(PdfFile, AFolderThatTakesNoFileSaysWhy) {
  const testing::ScratchDir dir;
  const std::string not_a_folder = dir / "a-file";
  std::FILE* file = std::fopen(not_a_folder.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  PdfTarget target(not_a_folder + "/printout.pdf", Paper::kA4,
                   CHIROVISTA_PDF_FONT);
  KeptStderr().clear();
  SetStderrWriter([](std::string_view text) { KeptStderr().append(text); });
  EXPECT_THROW(target.Open(), PrinterError);
  SetStderrWriter(nullptr);
  EXPECT_EQ(KeptStderr(), "chirovista: the folder " + not_a_folder +
                              " of the PDF printouts takes nothing: Not a "
                              "directory\n");
}

// Each call is laid out in the font it names, not in whichever came first.
TEST(PdfFonts, EachPrintoutUsesTheFontItNames) {
  const std::string text = "The life line\r\n\f";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  const std::string mono = CHIROVISTA_PDF_FONT;
  const std::string missing = mono + ".missing";
  const auto pdf = [&](const std::string& font) {
    return PrintoutPdf(bytes, Paper::kLetter, font);
  };
  EXPECT_NE(pdf(mono).find("DejaVuSansMono"), std::string::npos);
  EXPECT_THROW(pdf(missing), PrinterError);
  EXPECT_NE(pdf(mono).find("DejaVuSansMono"), std::string::npos);
}

}  // namespace
}  // namespace chirovista
