// Where printouts go: files, devices and commands, and the destinations
// --printer names.
#include "platform/printers/printer_targets.h"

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

#include "platform/devices/message.h"
#include "platform/devices/printer.h"
#include "platform/devices/run_control.h"
#include "platform/host/waits.h"
#include "platform/printers/printer_destination.h"
#include "support/scratch.h"

namespace chirovista {
namespace {

// What the program says on stderr while it lives.
class StderrLines {
 public:
  StderrLines() { SetStderrWriter(&Keep); }
  ~StderrLines() { SetStderrWriter(nullptr); }
  StderrLines(const StderrLines&) = delete;
  StderrLines& operator=(const StderrLines&) = delete;
  static std::string& said() {
    static std::string lines;
    return lines;
  }

 private:
  static void Keep(std::string_view text) { said().append(text); }
};

TEST(PrinterTargets, FileIsAppendedAndMissingDirectoryIsUnavailable) {
  const testing::ScratchDir dir;
  const std::string path = dir / "printout-append.txt";
  for (const char* text : {"first", "second"}) {
    FileTarget target(path);
    target.Open();
    const std::string bytes = text;
    target.Write(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    target.Close();
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[64] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n), "firstsecond");

  FileTarget missing("/nonexistent-dir-for-chirovista/printout.txt");
  try {
    missing.Open();
    ADD_FAILURE() << "opened";
  } catch (const PrinterError& error) {
    EXPECT_EQ(error.kind, PrinterErrorKind::kUnavailable);
  }
}

// The target a --printer value names.
std::unique_ptr<PrinterTarget> MakeTarget(const std::string& text) {
  return std::get<PrinterDestination>(PrinterDestination::Parse(text)).Make();
}

TEST(PrinterDestinations, ReadEachFormOnceAndSayWhereTheyPoint) {
  using Kind = PrinterDestination::Kind;
  const std::string here = std::filesystem::current_path().string();
  struct Case {
    std::string text;
    Kind kind;
    std::string described;
  };
  const std::vector<Case> cases = {
      {"out.txt", Kind::kPath, here + "/out.txt"},
      {"/dev/usb/lp0", Kind::kPath, "/dev/usb/lp0"},
      {"paper.PDF", Kind::kPdf, here + "/paper.PDF"},
      {"a.pdf", Kind::kPdf, here + "/a.pdf"},
      {"cups:", Kind::kQueue, "the default print queue"},
      {"cups:Office_Laser", Kind::kQueue, "the print queue Office_Laser"},
      {"./cups:PDF", Kind::kPath, here + "/./cups:PDF"},
      {"|lp  -d  office", Kind::kCommand, "the command lp -d office"},
      {"|x.pdf", Kind::kCommand, "the command x.pdf"},
      {"tab\tname", Kind::kPath, here + "/tab\\x09name"},
  };
  for (const Case& c : cases) {
    auto parsed = PrinterDestination::Parse(c.text);
    ASSERT_TRUE(std::holds_alternative<PrinterDestination>(parsed)) << c.text;
    const auto& destination = std::get<PrinterDestination>(parsed);
    EXPECT_EQ(destination.kind, c.kind) << c.text;
    EXPECT_EQ(destination.Describe(), c.described) << c.text;
  }
  EXPECT_EQ(
      std::get<PrinterDestination>(PrinterDestination::Parse("|lp -d x")).words,
      (std::vector<std::string>{"lp", "-d", "x"}));
  EXPECT_EQ(PrinterDestination::Default().Describe(),
            here + "/chirovista-printout.txt");
  for (const char* bad : {"", "|", "|  ", "cups:a/b", "cups:two words"}) {
    EXPECT_TRUE(
        std::holds_alternative<std::string>(PrinterDestination::Parse(bad)))
        << bad;
  }
  // A PDF without a name before .pdf, with a folder or without, is refused
  // in one line, not taken for a text file.
  for (const char* nameless : {".pdf", ".PDF", "/.pdf", "dir/.pdf"}) {
    const auto parsed = PrinterDestination::Parse(nameless);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << nameless;
    EXPECT_EQ(std::get<std::string>(parsed),
              std::string("--printer ") + nameless +
                  ": a PDF file needs a name before .pdf");
  }
}

TEST(PrinterTargets, CommandGetsTheBytesWithoutAShell) {
  const testing::ScratchDir dir;
  const std::string path = dir / "printout-command.txt";
  // tee writes its input to the file named by its one argument; a shell
  // would have expanded the "$" and the ";".
  const std::string odd = path + ";$HOME";
  std::remove(odd.c_str());
  auto target = MakeTarget("|tee -a " + odd);
  target->Open();
  const std::string bytes = "line\r\n";
  target->Write(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  EXPECT_EQ(target->Finish().outcome, Delivery::Outcome::kDelivered);
  target->Close();
  std::FILE* f = std::fopen(odd.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n), bytes);
  std::remove(odd.c_str());

  auto absent = MakeTarget("|chirovista-no-such-command-here");
  try {
    absent->Open();
    ADD_FAILURE() << "started";
  } catch (const PrinterError& error) {
    EXPECT_EQ(error.kind, PrinterErrorKind::kUnavailable);
  }
}

TEST(PrinterTargets, DeviceThatTakesNothingIsNotReady) {
  const testing::ScratchDir dir;
  const std::string fifo = dir / "printer-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    FileTarget nobody(fifo, 200);  // no printer at the other end
    try {
      nobody.Open();
      ADD_FAILURE() << "opened";
    } catch (const PrinterError& error) {
      EXPECT_EQ(error.kind, PrinterErrorKind::kUnavailable);
    }
  }
  // A reader that never reads: the pipe fills, then nothing is taken.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FileTarget stuck(fifo, 200);
  stuck.Open();
  const std::vector<std::uint8_t> bytes(1 << 20, 'x');
  const StderrLines lines;
  StderrLines::said().clear();
  try {
    stuck.Write(bytes);
    ADD_FAILURE() << "all taken";
  } catch (const PrinterError& error) {
    EXPECT_EQ(error.kind, PrinterErrorKind::kNotReady);
    EXPECT_GT(error.bytes_sent, 0);
    EXPECT_LT(error.bytes_sent, 1 << 20);
  }
  EXPECT_EQ(StderrLines::said(), "chirovista: the printer file " + fifo +
                                     " takes nothing: nothing reads what is "
                                     "written to it\n");
  stuck.Close();
  ::close(reader);
  std::remove(fifo.c_str());
}

TEST(PrinterTargets, CommandStartsWithOrdinarySignals) {
  // The program blocks SIGINT and SIGTERM for its watcher and ignores
  // SIGPIPE; the printer command must not inherit either.
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  const testing::ScratchDir dir;
  const std::string status = dir / "command-status.txt";
  auto target = MakeTarget("|cp /proc/self/status " + status);
  target->Open();
  target->Finish();
  target->Close();
  pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
  std::signal(SIGPIPE, SIG_DFL);
  std::ifstream in(status);
  std::string line, sig_blk, sig_ign;
  while (std::getline(in, line)) {
    if (line.rfind("SigBlk:", 0) == 0) sig_blk = line;
    if (line.rfind("SigIgn:", 0) == 0) sig_ign = line;
  }
  EXPECT_EQ(sig_blk, "SigBlk:\t0000000000000000");
  ASSERT_FALSE(sig_ign.empty());
  const unsigned long long ignored =
      std::stoull(sig_ign.substr(8), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << sig_ign;
  std::remove(status.c_str());
}

TEST(PrinterTargets, CommandThatFailsMakesTheNextOperationFail) {
  auto target = MakeTarget("|false");
  target->Open();
  ::usleep(200'000);  // time for it to end
  const std::string bytes = "\r\n";
  try {
    target->Write(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ADD_FAILURE() << "taken";
  } catch (const PrinterError& error) {
    EXPECT_EQ(error.kind, PrinterErrorKind::kOther);
  }
  target->Close();
  // Its status ends the run with 1.
  EXPECT_FALSE(target->Settle());
}

// Each refusal says why on stderr, once, as a print queue's does.
TEST(PrinterTargets, OpenFailuresHaveTheirKindsAndSayWhy) {
  const testing::ScratchDir dir;
  ::mkdir((dir / "a-directory").c_str(), 0755);
  struct Case {
    std::string path;
    PrinterErrorKind kind;
    std::string why;
  };
  const std::vector<Case> cases = {
      {dir / "missing/printout.txt", PrinterErrorKind::kUnavailable,
       "takes nothing: No such file or directory"},
      {dir / "a-directory", PrinterErrorKind::kOther,
       "takes nothing: Is a directory"},
  };
  for (const Case& c : cases) {
    const StderrLines lines;
    StderrLines::said().clear();
    FileTarget target(c.path);
    try {
      target.Open();
      ADD_FAILURE() << c.path << " opened";
    } catch (const PrinterError& error) {
      EXPECT_EQ(error.kind, c.kind) << c.path;
    }
    EXPECT_EQ(StderrLines::said(),
              "chirovista: the printer file " + c.path + " " + c.why + "\n");
  }
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(PrinterTargets, CommandIsDeliveredOnlyWhenItEndsWell) {
  const testing::ScratchDir dir;
  struct Case {
    const char* script;  // what the command does with its input
    Delivery::Outcome outcome;
    const char* detail;
  };
  const std::vector<Case> cases = {
      {"cat >/dev/null", Delivery::Outcome::kDelivered, ""},
      {"cat >/dev/null; exit 3", Delivery::Outcome::kFailed, "exit status 3"},
      {"cat >/dev/null; kill -9 $$", Delivery::Outcome::kFailed,
       "killed by signal 9"},
  };
  for (const Case& c : cases) {
    const std::string script = dir / "command.sh";
    testing::WriteWholeFile(script, c.script);
    auto command = MakeTarget("|sh " + script);
    command->Open();
    command->Write(Bytes("page\r\n"));
    const Delivery delivery = command->Finish();
    EXPECT_EQ(delivery.outcome, c.outcome) << c.script;
    EXPECT_EQ(delivery.detail, c.detail) << c.script;
    command->Close();
    // A failed job leaves nothing behind: the next one starts clean.
    command->Open();
    command->Write(Bytes("\r\n"));
    command->Close();
  }
}

// A job closed before its end (given up at the readiness test, cut short
// by a fault) ends its command before the command sees the end of its
// input, as a spooler would then submit what it has; the command's own
// children go with it.
TEST(PrinterTargets, AJobCutShortEndsItsCommandBeforeItsInputEnds) {
  const testing::ScratchDir dir;
  const std::string script = dir / "spooler.sh";
  const std::string submitted = dir / "submitted";
  const std::string child = dir / "child-alive";
  // One child of its own, and one that ignores SIGTERM: the whole group
  // goes, that one too.
  const std::string stubborn = dir / "stubborn-child-alive";
  const std::string started = dir / "children-started";
  testing::WriteWholeFile(script, "(sleep 1; touch " + child +
                                      ") &\n(trap '' TERM; sleep 1; touch " +
                                      stubborn + ") &\ntouch " + started +
                                      "\ncat >/dev/null && touch " + submitted +
                                      "\n");
  for (const std::string& sent :
       {std::string("\r\n"), std::string(3000, 'x')}) {
    std::filesystem::remove(started);
    CommandTarget command({"sh", script});
    command.Open();
    command.Write(Bytes(sent));
    // Cut short once its children run, not before it has made them.
    for (int i = 0; i < 400 && !std::filesystem::exists(started); ++i) {
      ::usleep(5'000);
    }
    ASSERT_TRUE(std::filesystem::exists(started));
    const auto start = std::chrono::steady_clock::now();
    command.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(1));
    EXPECT_TRUE(command.Settle());
  }
  ::usleep(1'300'000);  // the time the child would have taken
  EXPECT_FALSE(std::filesystem::exists(submitted));
  EXPECT_FALSE(std::filesystem::exists(child));
  EXPECT_FALSE(std::filesystem::exists(stubborn));
}

// A print command that does not end by itself: its process id written
// down, so that the test ends it rather than leave it behind (holding the
// test runner's output until it ends).
class EndlessCommand {
 public:
  std::vector<std::string> argv() const {
    return {"sh", "-c", "echo $$ >" + pid_file_ + "; exec sleep 30"};
  }
  ~EndlessCommand() {
    for (int i = 0; i < 200 && !std::filesystem::exists(pid_file_); ++i) {
      ::usleep(5'000);
    }
    std::ifstream in(pid_file_);
    pid_t pid = 0;
    if (in >> pid && pid > 0) ::kill(pid, SIGKILL);
  }

 private:
  testing::ScratchDir dir_;
  std::string pid_file_ = dir_ / "pid";
};

TEST(PrinterTargets, CommandThatDoesNotEndIsLeftRunning) {
  const EndlessCommand endless;
  CommandTarget slow(endless.argv(), nullptr,
                     PrinterWaits{kNotReadyTimeoutMs, /*printout_ms=*/100});
  slow.Open();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(slow.Finish().outcome, Delivery::Outcome::kStillRunning);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  slow.Close();
}

TEST(PrinterTargets, ASignalEndsTheWaitForACommand) {
  WakingInterrupt interrupt;
  const EndlessCommand endless;
  CommandTarget slow(endless.argv(), &interrupt);
  slow.Open();
  std::thread raise([&] {
    ::usleep(100'000);
    interrupt.Raise(SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    slow.Finish();
    ADD_FAILURE() << "waited to the end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitSigint);
  }
  raise.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(PrinterTargets, ASignalEndsTheWaitForADeviceThatTakesNothing) {
  const testing::ScratchDir dir;
  const std::string fifo = dir / "printer-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WakingInterrupt interrupt;
  FileTarget stuck(fifo, kNotReadyTimeoutMs, &interrupt);
  stuck.Open();
  std::thread raise([&] {
    ::usleep(100'000);
    interrupt.Raise(SIGHUP);
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    stuck.Write(std::vector<std::uint8_t>(1 << 20, 'x'));
    ADD_FAILURE() << "all taken";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitSighup);
  }
  raise.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  stuck.Close();
  ::close(reader);
}

}  // namespace
}  // namespace chirovista
