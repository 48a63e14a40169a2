// What the world around the program throws at it: signals, print commands
// that fail or never end, odd key files, trace directories that take no
// files. Through the real program, each in a directory of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/scratch.h"

namespace chirovista::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPrintAndQuit = "{Enter} [00000000] P {Enter} N";

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Outside : ::testing::Test {
  ScratchDir dir;
  // A print command that reads its input and ends with `status`.
  std::string CommandEndingWith(int status) {
    const std::string script = dir / "print.sh";
    WriteWholeFile(script,
                   "cat >/dev/null; exit " + std::to_string(status) + "\n");
    return "|sh " + script;
  }
};

TEST_F(Outside, SignalsEndTheWaitForAPrintCommandAtOnce) {
  struct Case {
    int signal;
    int status;
    bool usr1_first;  // an outside SIGUSR1 before it changes nothing
  };
  for (const Case& c : {Case{SIGINT, 130, false}, Case{SIGTERM, 143, false},
                        Case{SIGHUP, 129, false}, Case{SIGINT, 130, true}}) {
    const std::string trace = dir / ("trace-" + std::to_string(c.signal));
    Child child({"--headless", "--keys", kPrintAndQuit, "--printer",
                 "|sleep 30", "--trace", trace},
                dir.path());
    // Enter at the ready screen starts the printout; once it is out the
    // program waits for the command (a printout takes milliseconds, even
    // in a sanitizer's build).
    ASSERT_TRUE(WaitUntil([&] {
      return Holds(ReadWholeFile(trace + "/events.log"),
                   "idle 4\nkey {Enter}\n");
    }));
    ::usleep(500'000);
    if (c.usr1_first) {
      child.Signal(SIGUSR1);
      ::usleep(100'000);
    }
    child.Signal(c.signal);
    const ChildResult result = child.Wait(10s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.status) << c.signal;
    EXPECT_LT(result.took, 5s);
    EXPECT_TRUE(Holds(result.err, "left to finish on its own")) << result.err;
    const char* said = c.signal == SIGINT   ? "chirovista: interrupted\n"
                       : c.signal == SIGHUP ? "chirovista: hung up\n"
                                            : "chirovista: terminated\n";
    EXPECT_TRUE(Holds(result.err, said)) << result.err;
    const std::string events = ReadWholeFile(trace + "/events.log");
    EXPECT_TRUE(
        Holds(events, "printer close\nexit " + std::to_string(c.status) + "\n"))
        << events;
  }
}

// stderr a pipe that nobody reads, full already: the program waits to say
// its line, but a signal still ends it at once, with its status.
TEST_F(Outside, AStalledStderrDoesNotOutlastASignal) {
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  ::fcntl(err[1], F_SETFL, O_NONBLOCK);
  const std::string filler(4096, 'x');
  while (::write(err[1], filler.data(), filler.size()) > 0) {
  }
  ::fcntl(err[1], F_SETFL, 0);
  const std::string binary = CHIROVISTA_BINARY;
  const std::string printout = dir / "printout.txt";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err[1], STDERR_FILENO);
    ::execl(binary.c_str(), binary.c_str(), "--headless", "--keys",
            kPrintAndQuit, "--printer", printout.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  // It has printed and is saying so.
  ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(printout).empty(); }));
  ::usleep(300'000);
  ::kill(pid, SIGTERM);
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() - start < 5s) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    ::usleep(20'000);
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(err[0]);
  EXPECT_TRUE(ended) << "still waiting to write after SIGTERM";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
}

TEST_F(Outside, APrintCommandThatFailsIsSaidAndEndsTheRunWithOne) {
  const std::string trace = dir / "trace";
  const ChildResult result =
      RunChild({"--headless", "--keys",
                "{Enter} [00000000] P {Enter} Y {Enter} [00000000] P {Enter} N",
                "--printer", CommandEndingWith(3), "--trace", trace},
               dir.path());
  EXPECT_EQ(result.status, 1);
  // Each printout said once, as failed; none announced as delivered.
  EXPECT_EQ(Lines(result.err), 2) << result.err;
  EXPECT_TRUE(Holds(result.err, "print.sh failed: exit status 3"))
      << result.err;
  EXPECT_FALSE(Holds(result.err, "went to")) << result.err;
  // The second job started clean: its readiness test passed.
  EXPECT_FALSE(Holds(ReadWholeFile(trace + "/events.log"), "printer error"));

  const ChildResult good = RunChild({"--headless", "--keys", kPrintAndQuit,
                                     "--printer", CommandEndingWith(0)},
                                    dir.path());
  EXPECT_EQ(good.status, 0);
  EXPECT_TRUE(Holds(good.err, "the printout went to the command sh "))
      << good.err;
}

TEST_F(Outside, KeyFilesThatAreNotScriptsAreRefusedAtOnce) {
  ::mkdir((dir / "a-directory").c_str(), 0755);
  for (const std::string& path :
       {std::string("/dev/zero"), dir / "a-directory"}) {
    const ChildResult result =
        RunChild({"--headless", "--keys-file", path}, dir.path());
    EXPECT_EQ(result.status, 2) << path;
    EXPECT_EQ(Lines(result.err), 1) << result.err;
    EXPECT_LT(result.took, 5s);
  }
  // One byte over the cap.
  WriteWholeFile(dir / "huge", std::string(16 * 1024 * 1024 + 1, ' '));
  const ChildResult huge =
      RunChild({"--headless", "--keys-file", dir / "huge"}, dir.path());
  EXPECT_EQ(huge.status, 2);
  EXPECT_TRUE(Holds(huge.err, "longer than 16777216 bytes")) << huge.err;
}

TEST_F(Outside, AKeyFileFifoThatNobodyWritesStillHearsSignals) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [signal, status] :
       std::vector<std::pair<int, int>>{{SIGINT, 130}, {SIGTERM, 143}}) {
    Child child({"--headless", "--keys-file", fifo}, dir.path());
    ::usleep(200'000);
    child.Signal(signal);
    const ChildResult result = child.Wait(10s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, status);
    // The line a signal gives at every wait.
    EXPECT_EQ(result.err,
              std::string("chirovista: ") +
                  (signal == SIGINT ? "interrupted" : "terminated") + "\n");
  }
}

TEST_F(Outside, AKeyScriptErrorIsOneShortLine) {
  WriteWholeFile(dir / "keys", "{Enter" + std::string(200'000, 'a'));
  const ChildResult result =
      RunChild({"--headless", "--keys-file", dir / "keys"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Lines(result.err), 1);
  EXPECT_LT(result.err.size(), 200u) << result.err;
}

TEST_F(Outside, ATraceThatCannotBeWrittenStopsOnceAndFailsTheRun) {
  // /proc/self takes no files: refused before anything runs.
  const ChildResult refused = RunChild(
      {"--headless", "--keys", "{Esc}", "--trace", "/proc/self"}, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(Lines(refused.err), 1) << refused.err;

  // Files of at most 2 kB, and SIGXFSZ ignored: the first picture cannot be
  // written, as on a full disk.
  const std::string trace = dir / "trace";
  const ChildResult full = RunChild(
      {"--headless", "--keys", "{Enter} [00000000] {Esc}", "--trace", trace},
      dir.path(), "trap '' XFSZ; ulimit -f 4;");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(Lines(full.err), 1) << full.err;
  EXPECT_TRUE(Holds(full.err, "the trace stops: cannot write")) << full.err;
  // No half-written picture is left behind.
  EXPECT_FALSE(std::filesystem::exists(trace + "/screen-0001.png"));
}

TEST_F(Outside, TheFatalReportIsSaidOnStderr) {
  const ChildResult result =
      RunChild({"--headless", "--keys",
                "{Enter} [00000000] P {printer:fail-after:200} {Enter} x"},
               dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "chirovista: Device timeout in printer output after byte 202\n");
}

TEST_F(Outside, AWindowNobodyCanSeeOrReachIsNoDisplay) {
  struct Case {
    const char* environment;
    const char* says;
  };
  const std::vector<Case> cases = {
      // Drivers that show nothing, with no key script to type.
      {"SDL_VIDEODRIVER=dummy", "the video driver dummy shows no window"},
      {"SDL_VIDEODRIVER=offscreen",
       "the video driver offscreen shows no window"},
      // A display named but not there, and no Wayland runtime directory:
      // the program's own line, naming the display, and nothing else.
      {"unset WAYLAND_DISPLAY XDG_RUNTIME_DIR SDL_VIDEODRIVER; DISPLAY=:99",
       "cannot open the display :99 (DISPLAY)"},
      {"unset WAYLAND_DISPLAY SDL_VIDEODRIVER DISPLAY",
       "neither DISPLAY nor WAYLAND_DISPLAY is set"},
  };
  for (const Case& c : cases) {
    const ChildResult result = RunChild(
        {}, dir.path(),
        std::string("SDL_AUDIODRIVER=dummy; export SDL_AUDIODRIVER; ") +
            c.environment + "; export SDL_VIDEODRIVER DISPLAY 2>/dev/null;");
    EXPECT_FALSE(result.timed_out) << c.environment;
    EXPECT_EQ(result.status, 0) << c.environment;
    EXPECT_TRUE(Holds(result.out, "You need an EGA monitor to run this!"))
        << c.environment << ": " << result.out;
    // The reason, then the other ways to run it.
    EXPECT_EQ(Lines(result.err), 2) << c.environment << ": " << result.err;
    EXPECT_TRUE(Holds(result.err, c.says))
        << c.environment << ": " << result.err;
    for (const char* way : {"--terminal", "--headless", "--web", "xvfb-run"}) {
      EXPECT_TRUE(Holds(result.err, way)) << c.environment << ": " << way;
    }
  }
}

TEST_F(Outside, WithNoDisplayTheReasonStaysBelowTheFailureScreen) {
  if (::access("/usr/bin/script", X_OK) != 0) {
    GTEST_SKIP() << "script (util-linux) is not installed: no terminal to "
                    "run the program on";
  }
  // On a terminal of its own, as a person would start it without a display:
  // what the terminal was sent.
  const std::string typescript = dir / "typescript";
  const auto shown_on = [&](const std::string& term) {
    const std::string command =
        "cd '" + dir.path() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=" +
        term + " /usr/bin/script -qec '" CHIROVISTA_BINARY "' '" + typescript +
        "' </dev/null >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << term;
    return ReadWholeFile(typescript);
  };
  const std::string shown = shown_on("xterm");
  const std::size_t cleared = shown.rfind("\x1b[2J");
  const std::size_t reason = shown.find("chirovista: no graphics display");
  ASSERT_NE(cleared, std::string::npos) << shown;
  ASSERT_NE(reason, std::string::npos) << shown;
  EXPECT_GT(reason, cleared) << "the failure screen wiped the reason";
  EXPECT_TRUE(Holds(shown, "You need an EGA monitor to run this!"));

  // A terminal that cannot move its cursor gets plain lines.
  const std::string plain = shown_on("dumb");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
  EXPECT_TRUE(Holds(plain, "You need an EGA monitor to run this!"));
}

// The program copied somewhere alone, without its window module: a window
// run says what is missing, in one line, and ends with 1; a run without a
// window needs no module.
TEST_F(Outside, WithoutItsWindowModuleAWindowRunSaysWhatIsMissing) {
  std::filesystem::copy_file(CHIROVISTA_BINARY, dir / "chirovista");
  const auto run = [&](const std::string& args) {
    const std::string command = "cd '" + dir.path() +
                                "' && DISPLAY=:99 ./chirovista " + args +
                                " </dev/null >out 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--keys '{Esc}'"), 1);
  const std::string err = ReadWholeFile(dir / "err");
  EXPECT_EQ(Lines(err), 1) << err;
  EXPECT_TRUE(Holds(err,
                    "cannot open a window: chirovista-window.so is not "
                    "to be had"))
      << err;
  EXPECT_EQ(run("--headless --keys '{Esc}'"), 0) << ReadWholeFile(dir / "err");
}

}  // namespace
}  // namespace chirovista::testing
