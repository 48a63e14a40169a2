// The command line of the installed program: options, errors and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/reading_script.h"
#include "support/scratch.h"

namespace chirovista::testing {
namespace {

// Each test in a directory of its own, where relative paths land too.
struct CommandLine : ::testing::Test {
  ScratchDir dir;
  ChildResult RunProgramWith(const std::vector<std::string>& args) {
    return RunChild(args, dir.path());
  }
};

std::string ReadFile(const std::string& path) { return ReadWholeFile(path); }

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(CommandLine, HelpAndVersion) {
  const ChildResult help = RunProgramWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: chirovista [OPTIONS]"), std::string::npos);
  for (const char* option :
       {"--headless", "--keys", "--keys-file", "--trace", "--printer", "--date",
        "--no-ega", "--scale", "--fullscreen", "--aspect", "--mute", "--speech",
        "--no-speech", "--picture", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const ChildResult version = RunProgramWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "chirovista " CHIROVISTA_PROJECT_VERSION "\n");
}

TEST_F(CommandLine, BadInputIsOneLineAndExitTwo) {
  const std::string file = dir / "cli-a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    const char* names;
  };
  const std::vector<Case> cases = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--headless", "--date", "2026-02-30"}, "2026-02-30"},
      {{"--headless", "--date"}, "--date"},
      {{"--headless", "--keys", "ab{Bogus}"}, "{Bogus}"},
      {{"--headless", "--keys-file", "/nonexistent/keys"}, "/nonexistent/keys"},
      {{"--headless", "--trace", file + "/sub"}, "cli-a-file/sub"},
      {{"--scale", "0"}, "--scale"},
      {{"--aspect", "16:9"}, "16:9"},
      {{"--terminal", "--picture", "dots"}, "dots"},
      {{"--headless=yes"}, "--headless"},
      {{"--speech", "--no-speech"}, "--no-speech"},
      {{"--speech=yes"}, "--speech"},
      {{"--headless", "--printer", "|   "}, "--printer"},
      {{"--headless", "--printer", "|"}, "--printer"},
      // A queue's name goes into the server's address: no path in it.
      {{"--headless", "--printer", "cups:../admin"}, "cups:../admin"},
      {{"--headless", "--printer", "cups:a b"}, "cups:a b"},
  };
  for (const Case& c : cases) {
    const ChildResult outcome = RunProgramWith(c.args);
    EXPECT_EQ(outcome.status, 2) << c.names;
    EXPECT_EQ(Lines(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.names), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(CommandLine, HeadlessRunWritesTraceAndAppendsThePrintout) {
  namespace fs = std::filesystem;
  const std::string trace = dir / "cli-trace/deeper";
  const std::string printout = dir / "cli-printout.txt";
  std::ofstream(printout, std::ios::binary) << "EARLIER";
  const ChildResult run = RunProgramWith(
      {"--headless", "--keys", "{Enter} [00000000] P {Enter} N", "--trace",
       trace, "--printer", printout, "--date", "2000-01-01"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "chirovista: the printout went to " +
                         std::filesystem::absolute(printout).string() + "\n");
  const std::string printed = ReadFile(printout);
  EXPECT_EQ(printed.substr(0, 9), "EARLIER\r\n");
  EXPECT_NE(printed.find("YOUR PALM READING ANALYSIS ON 01-01-2000"),
            std::string::npos);
  for (const char* name :
       {"screen-0001.png", "screen-0001.txt", "screen-0003.png",
        "screen-0004.txt", "events.log"}) {
    EXPECT_TRUE(fs::exists(trace + "/" + name)) << name;
  }
  EXPECT_FALSE(fs::exists(trace + "/screen-0007.png"));
  // The title's picture as the PNG shows it: light blue around the boxes,
  // black inside, the green frame.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(
                &png, (trace + "/screen-0001.png").c_str()),
            0);
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0);
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 350u);
  // Written as colour numbers: a palette of 16, four bits a pixel.
  const std::string header = ReadFile(trace + "/screen-0001.png").substr(0, 26);
  EXPECT_EQ(header.substr(12, 4), "IHDR");
  EXPECT_EQ(header[24], 4) << "bit depth";
  EXPECT_EQ(header[25], 3) << "colour type: palette";
  auto at = [&](int x, int y) {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  for (int x = 0; x < 640; x += 13) {
    EXPECT_EQ(at(x, 19 * 14 + 5), (std::array<int, 3>{85, 85, 255}))
        << x;  // row 20
  }
  EXPECT_EQ(at(200, 120), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(at(19 * 8 + 3, 5 * 14 + 7), (std::array<int, 3>{0, 170, 0}));
  const std::string text = ReadFile(trace + "/screen-0001.txt");
  EXPECT_EQ(Lines(text), 25);
  EXPECT_NE(text.find("<I> FOR INFO.... <ENTER> TO CONTINUE"),
            std::string::npos);
  EXPECT_EQ(ReadFile(trace + "/events.log"),
            "idle 1\nkey {Enter}\nidle 2\nkey 0\nkey 0\nkey 0\nkey 0\nkey 0\n"
            "key 0\nkey 0\nkey 0\nidle 3\nkey P\nprinter open\nidle 4\n"
            "key {Enter}\nidle 5\nkey N\n"
            "printer close\nexit 0\n");
}

TEST_F(CommandLine, UsedUpScriptIsExitThreeWithOneLine) {
  const ChildResult run = RunProgramWith({"--headless", "--keys", "{Enter}"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(Lines(run.err), 1);
  EXPECT_NE(run.err.find("used up"), std::string::npos);
}

// The cap on a key file, at its edge: 16 MiB exactly is read, one byte more
// is refused before anything runs.
TEST_F(CommandLine, AKeyFileOfSixteenMebibytesAndNotOneByteMore) {
  const std::string keys = "{Enter}{Esc}";
  const std::size_t cap = std::size_t{16} << 20;
  for (const std::size_t size : {cap, cap + 1}) {
    std::string script(size - keys.size(), ' ');
    script += keys;
    const std::string path = dir.path() + "/keys";
    std::ofstream(path, std::ios::binary) << script;
    const ChildResult run = RunProgramWith({"--headless", "--keys-file", path});
    if (size == cap) {
      EXPECT_EQ(run.status, 0) << run.err;
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("is longer than 16777216 bytes"),
                std::string::npos)
          << run.err;
    }
  }
}

// The report of a printer failure, at the end of the key script: exit 1 and
// the failure as the one line on stderr, as when a key answers it.
TEST_F(CommandLine, AFailureReportAtTheScriptsEndIsItsOutcome) {
  for (const char* end : {"", " x"}) {
    const ChildResult run = RunProgramWith(
        {"--headless", "--keys",
         std::string("{Enter} [00000000] {printer:fail-after:300} P {Enter}") +
             end});
    EXPECT_EQ(run.status, 1) << end;
    EXPECT_EQ(run.err,
              "chirovista: Device timeout in printer output after byte 300\n")
        << end;
  }
}

// A print command that fails is the run's failure, whether it read the
// printout or ended without reading it: exit 1, and its status said.
TEST_F(CommandLine, AFailedPrintCommandEndsTheRunWithOneAndItsStatus) {
  struct Case {
    const char* script;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"cat >/dev/null; exit 1", "failed: exit status 1"},
      // Ends later than the printout takes to go into the pipe.
      {"sleep 0.3; exit 1", "failed: exit status 1"},
      {"cat >/dev/null; kill -9 $$", "failed: killed by signal 9"},
  };
  for (const Case& c : cases) {
    const std::string script = dir / "print-command.sh";
    WriteWholeFile(script, c.script);
    const ChildResult run = RunProgramWith({"--headless", "--keys",
                                            "{Enter} [00000000] P {Enter} N",
                                            "--printer", "|sh " + script});
    EXPECT_EQ(run.status, 1) << c.script << ": " << run.err;
    EXPECT_EQ(run.err, "chirovista: the printout to the command sh " + script +
                           " " + c.said + "\n")
        << c.script;
  }
}

// The variable that shortens the printer's waits for tests is checked like
// an option.
TEST_F(CommandLine, ThePrinterWaitsOfTestsAreTwoNumbers) {
  for (const char* bad :
       {"", "5", "5,", ",5", "0,5", "5,x", "5,600001", "1,2,3", " 5,5"}) {
    const ChildResult run = RunChild(
        {"--headless", "--keys", "{Esc}"}, dir.path(),
        std::string("export CHIROVISTA_TEST_PRINTER_WAITS='") + bad + "';");
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.err.find("CHIROVISTA_TEST_PRINTER_WAITS"), std::string::npos)
        << bad;
  }
  // A device that takes nothing is not ready after the shorter wait.
  const std::string fifo = dir / "printer-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  const ChildResult run = RunChild(
      {"--headless", "--keys", MarksScript(AllPicks()) + "P {Enter} {Enter}",
       "--printer", fifo},
      dir.path(), "export CHIROVISTA_TEST_PRINTER_WAITS=300,300;");
  ::close(reader);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("Device timeout"), std::string::npos) << run.err;
  EXPECT_LT(run.took, std::chrono::seconds(3));
}

// As the desktop's menu entry prints: with no print server, each printout
// a PDF of its own in the documents folder, which is made, and never one
// over another, of this run or an earlier one.
TEST_F(CommandLine, TheDesktopsPrinterWithoutAQueueIsPdfsInTheDocuments) {
  const std::string home = dir / "home";
  const std::string prefix = "export HOME='" + home + "' CUPS_SERVER='" +
                             std::string(dir / "no.sock") +
                             "'; unset XDG_CONFIG_HOME;";
  const std::string keys = MarksScript(AllPicks()) + "P {Enter} Y " +
                           MarksScript(AllPicks()) + "P {Enter} N";
  const auto run = [&] {
    return RunChild({"--headless", "--keys", keys, "--printer", "desktop:"},
                    dir.path(), prefix);
  };
  ChildResult first = run();
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string documents = home + "/Documents/";
  const std::string one = ReadFile(documents + "chirovista-printout.pdf");
  EXPECT_TRUE(one.starts_with("%PDF-"));
  EXPECT_TRUE(std::filesystem::exists(documents + "chirovista-printout-2.pdf"));
  ChildResult second = run();
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(ReadFile(documents + "chirovista-printout.pdf"), one);
  EXPECT_TRUE(std::filesystem::exists(documents + "chirovista-printout-4.pdf"));

  // The folder the user's settings name.
  std::filesystem::create_directories(home + "/.config");
  WriteWholeFile(home + "/.config/user-dirs.dirs",
                 "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  ChildResult named = run();
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(
      std::filesystem::exists(home + "/Papers/chirovista-printout.pdf"));
}

// The printing libraries are loaded for a printout that needs them, and
// not for a run that prints nowhere or to a file.
TEST_F(CommandLine, ThePrintingLibrariesLoadOnlyForAPrintoutThatNeedsThem) {
  const auto loaded = [&](const std::string& printer, const char* keys) {
    const ChildResult run =
        RunChild({"--headless", "--keys", keys, "--printer", printer},
                 dir.path(), "export LD_DEBUG=files;");
    EXPECT_EQ(run.status, 0) << printer;
    return run.err.find("file=libfreetype.so") != std::string::npos ||
           run.err.find("file=libcups.so") != std::string::npos;
  };
  EXPECT_FALSE(loaded("printout.txt", "{Enter} [00000000] P {Enter} N"));
  EXPECT_FALSE(loaded("printout.pdf", "{Esc}"));
  EXPECT_TRUE(loaded("printout.pdf", "{Enter} [00000000] P {Enter} N"));
}

// A run without a window loads the C++ runtime and libpng, nothing of the
// window's, the sound's or the printing's libraries.
TEST_F(CommandLine, ARunWithoutAWindowLoadsOnlyWhatItUses) {
  const ChildResult run =
      RunChild({"--headless", "--keys", "{Enter} [00000000] P {Enter} N"},
               dir.path(), "export LD_DEBUG=files;");
  ASSERT_EQ(run.status, 0) << run.err;
  // (and the sanitizers' runtimes, in a sanitized build; terminfo's small
  // library, which the terminal edition reads TERM's entry with)
  const std::set<std::string> expected = {
      "libc.so.6",      "libm.so.6",      "libz.so.1",    "libgcc_s.so.1",
      "libstdc++.so.6", "libpng16.so.16", "libtinfo.so.6"};
  std::set<std::string> loaded;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("file=");
    if (at == std::string::npos) continue;
    const std::size_t end = line.find_first_of(" [", at);
    const std::string name = line.substr(at + 5, end - at - 5);
    if (!name.starts_with("libasan") && !name.starts_with("libubsan")) {
      loaded.insert(name);
    }
  }
  EXPECT_EQ(loaded, expected);
}

TEST_F(CommandLine, UnopenablePrinterIsTheProgramsOwnBusiness) {
  const ChildResult run =
      RunProgramWith({"--headless", "--keys", "{Enter} [00000000] P {Esc}",
                      "--printer", "/nonexistent-dir/printout.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace chirovista::testing
