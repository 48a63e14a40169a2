// Every kind of printer failure, at the readiness test and in the middle of
// the printout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/printer.h"
#include "platform/devices/run_control.h"
#include "support/headless_run.h"
#include "support/reading_script.h"

namespace chirovista::testing {
namespace {

const std::vector<PrinterErrorKind> kKinds = {
    PrinterErrorKind::kNotReady, PrinterErrorKind::kFault,
    PrinterErrorKind::kOutOfPaper, PrinterErrorKind::kUnavailable,
    PrinterErrorKind::kOther};

const char* kNotReadyScreen = "PRINTER NOT READY";

TEST(PrinterFaults, AtTheReadinessTestEveryKindIsTrapped) {
  for (const PrinterErrorKind kind : kKinds) {
    const std::string name(PrinterErrorName(kind));
    // Fails at once: the not-ready screen, its tone, a retry that fails
    // again, then Esc.
    FailingTarget dead(kind, 0);
    RunSetup setup;
    setup.target = &dead;
    const RunResult quit = RunHeadless(MarksScript({}) + " P x {Esc}", setup);
    EXPECT_EQ(quit.status, kExitNormal) << name;
    EXPECT_EQ(quit.Count("tone 600 1"), 2) << name;
    EXPECT_EQ(quit.Count("printer error " + name), 2) << name;
    EXPECT_NE(quit.After("P").text.find(kNotReadyScreen), std::string::npos);
    EXPECT_EQ(dead.data, "");

    // Takes one byte, then fails: the retry sends the whole line end again
    // and the printer, ready by then, takes the printout.
    FailingTarget flaky(kind, 1, /*once=*/true);
    setup.target = &flaky;
    const RunResult on = RunHeadless(MarksScript({}) + " P x {Enter} N", setup);
    EXPECT_EQ(on.status, kExitNormal) << name;
    EXPECT_EQ(on.Count("tone 600 1"), 1) << name;
    EXPECT_EQ(flaky.data.substr(0, 5), "\r\r\n  ") << name;
  }
}

TEST(PrinterFaults, RetryAfterTheSimulatedPrinterIsReady) {
  for (const char* state : {"off", "fault", "paper-out", "unplugged"}) {
    const RunResult run = RunHeadless(MarksScript({}) + " {printer:" + state +
                                      "} P a {printer:on} b {Enter} N");
    EXPECT_EQ(run.status, kExitNormal) << state;
    EXPECT_EQ(run.Count("tone 600 1"), 2) << state;
    EXPECT_EQ(run.printed.substr(0, 4), "\r\n  ") << state;
  }
}

TEST(PrinterFaults, InTheMiddleEveryKindEndsThroughTheFatalReport) {
  const std::vector<std::int64_t> positions = {2, 3, 100, 1000, 3000, 12000};
  for (const PrinterErrorKind kind : kKinds) {
    for (const std::int64_t at : positions) {
      const std::string what =
          std::string(PrinterErrorName(kind)) + " at " + std::to_string(at);
      FailingTarget target(kind, at);
      RunSetup setup;
      setup.target = &target;
      const RunResult run =
          RunHeadless(MarksScript(AllPicks()) + " P {Enter} z", setup);
      EXPECT_EQ(run.status, kExitFatal) << what;
      EXPECT_EQ(static_cast<std::int64_t>(target.data.size()), at) << what;
      // What went out is the start of the whole printout, byte for byte.
      FailingTarget whole(kind, 1 << 30);
      setup.target = &whole;
      RunHeadless(MarksScript(AllPicks()) + " P {Enter} N", setup);
      EXPECT_EQ(target.data, whole.data.substr(0, static_cast<std::size_t>(at)))
          << what;
      const std::string& screen = run.screens.back().text;
      EXPECT_NE(screen.find(std::string(PrinterErrorMessage(kind))),
                std::string::npos)
          << what;
      EXPECT_NE(screen.find("Hit any key to return to system"),
                std::string::npos);
      // The count is of every byte the printer took, earlier sends too.
      EXPECT_NE(
          screen.find("in printer output after byte " + std::to_string(at)),
          std::string::npos)
          << what;
      EXPECT_EQ(run.events.back(), "exit 1");
    }
  }
}

TEST(PrinterFaults, TheFatalReportThrowsAwayKeysTypedAhead) {
  // Keys typed while the printout went out do not answer the report: it
  // waits for a key typed after it.
  const std::string failing = MarksScript({}) + " P {printer:fail-after:200}";
  // A script that ends there ends the run as a key would have: with the
  // report's outcome, not as a script used up.
  const RunResult ahead = RunHeadless(failing + " [{Enter}xyz]");
  EXPECT_EQ(ahead.status, kExitFatal);
  EXPECT_EQ(ahead.events.back(), "exit 1");
  EXPECT_NE(ahead.last().text.find("Hit any key to return to system"),
            std::string::npos);
  const RunResult answered = RunHeadless(failing + " [{Enter}xyz] a");
  EXPECT_EQ(answered.status, kExitFatal);
  EXPECT_EQ(answered.events.back(), "exit 1");
}

}  // namespace
}  // namespace chirovista::testing

namespace chirovista::testing {
namespace {

// Takes every byte, then says the job failed, as a print command that
// exits with an error does.
class UndeliveredTarget : public MemoryTarget {
 public:
  Delivery Finish() override {
    return {Delivery::Outcome::kFailed, "exit status 3", {}};
  }
};

TEST(PrinterFaults, AnUndeliveredPrintoutEndsTheRunWithOne) {
  UndeliveredTarget target;
  RunSetup setup;
  setup.target = &target;
  const RunResult run = RunHeadless(MarksScript({}) + " P {Enter} N", setup);
  EXPECT_EQ(run.status, kExitFatal);
  EXPECT_EQ(run.events.back(), "exit 1");
  EXPECT_NE(target.data.find("YOUR PALM READING ANALYSIS"), std::string::npos);
}

}  // namespace
}  // namespace chirovista::testing
