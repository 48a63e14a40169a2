// What a print queue's state and a job's state mean to the program.
#include "platform/print/queue_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/paper.h"

namespace chirovista {
namespace {

constexpr int kIdle = kPrinterIdle;
constexpr int kProcessing = kPrinterProcessing;
constexpr int kStopped = kPrinterStopped;

QueueState Queue(int state, bool accepting, std::vector<std::string> reasons,
                 std::string message = "") {
  QueueState queue;
  queue.state = state;
  queue.accepting = accepting;
  queue.reasons = std::move(reasons);
  queue.message = std::move(message);
  return queue;
}

TEST(CupsQueueState, GivesThePrinterErrorKindsAndSaysWhy) {
  struct Case {
    QueueState state;
    std::optional<PrinterErrorKind> kind;
    const char* trouble;
  };
  const std::vector<Case> cases = {
      {Queue(kIdle, true, {"none"}), std::nullopt, ""},
      {Queue(kProcessing, true, {}), std::nullopt, ""},
      {Queue(kStopped, true, {"paused"}, "Paused"), PrinterErrorKind::kNotReady,
       "stopped (Paused)"},
      {Queue(kIdle, false, {}), PrinterErrorKind::kNotReady,
       "not accepting jobs"},
      {Queue(kStopped, false, {}), PrinterErrorKind::kNotReady,
       "stopped, not accepting jobs"},
      {Queue(kIdle, true, {"media-empty-error"}), PrinterErrorKind::kOutOfPaper,
       "out of paper"},
      {Queue(kProcessing, true, {"toner-low-report", "media-needed"}),
       PrinterErrorKind::kOutOfPaper, "out of paper"},
      // Out of paper is what the user can mend, even in a stopped queue.
      {Queue(kStopped, false, {"media-empty"}), PrinterErrorKind::kOutOfPaper,
       "out of paper"},
      // A reason that only begins like one is another reason.
      {Queue(kIdle, true, {"media-emptying"}), std::nullopt, ""},
      {Queue(kIdle, true, {"media-low-warning"}), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const std::string reasons =
        c.state.reasons.empty() ? "" : c.state.reasons.front();
    EXPECT_EQ(QueueProblem(c.state), c.kind)
        << "state " << c.state.state << " " << reasons;
    EXPECT_EQ(QueueTrouble(c.state), c.trouble)
        << "state " << c.state.state << " " << reasons;
  }
}

// Line printers get the printout's own text; the others its PDF pages.
TEST(CupsQueueState, ChoosesTextForLinePrinters) {
  // What the print server says of its queues: a raw queue takes everything,
  // a driver's queue names what its filters turn into the printer's data.
  const std::vector<std::string> everything = {
      "application/octet-stream", "application/pdf", "application/vnd.cups-raw",
      "text/plain"};
  const std::vector<std::string> text_only = {
      "application/octet-stream", "application/vnd.cups-raw", "text/plain"};
  struct Case {
    const char* model;
    std::vector<std::string> formats;
    const char* preferred;
    DocumentChoice choice;
  };
  const std::vector<Case> cases = {
      {"Generic CUPS-PDF Printer (no options)",
       everything,
       "application/pdf",
       {false, "application/pdf"}},
      {"HP LaserJet 4", everything, "", {false, "application/pdf"}},
      {"Local Raw Printer", everything, "", {true, "application/vnd.cups-raw"}},
      {"Generic Text-Only Printer",
       everything,
       "image/urf",
       {true, "application/vnd.cups-raw"}},
      {"Epson LX-300 text only",
       everything,
       "image/urf",
       {true, "application/vnd.cups-raw"}},
      {"Dot matrix",
       everything,
       "text/plain",
       {true, "application/vnd.cups-raw"}},
      {"Dot matrix", text_only, "", {true, "application/vnd.cups-raw"}},
      {"Dot matrix", {"text/plain"}, "", {true, "text/plain"}},
      // Nothing said of the formats: the pages, as for most printers.
      {"", {}, "", {false, "application/pdf"}},
  };
  for (const Case& c : cases) {
    QueueState state;
    state.make_and_model = c.model;
    state.formats = c.formats;
    state.preferred_format = c.preferred;
    EXPECT_EQ(DocumentFor(state), c.choice)
        << c.model << " preferring " << c.preferred;
  }
}

TEST(CupsJobTitle, NamesTheNumberAndTheTime) {
  const std::chrono::system_clock::time_point now{};
  const std::string first = JobTitle(1, now);
  const std::string second = JobTitle(2, now);
  const std::string later = JobTitle(1, now + std::chrono::milliseconds(1));
  EXPECT_TRUE(first.starts_with(kPrintoutTitle)) << first;
  EXPECT_NE(first, second);
  EXPECT_NE(first, later);
  // Printers name files after it: no character a file name cannot have.
  EXPECT_EQ(first.find('/'), std::string::npos);
  EXPECT_EQ(first.find(':'), std::string::npos);
}

TEST(CupsJobState, TellsPrintedEndedStoppedAndOnItsWay) {
  const QueueState idle = Queue(kIdle, true, {});
  const QueueState stopped = Queue(kStopped, true, {"paused"});
  struct Case {
    int job_state;
    const QueueState& queue;
    JobStanding standing;
  };
  const std::vector<Case> cases = {
      {3, idle, JobStanding::kOnItsWay},    // pending
      {5, idle, JobStanding::kOnItsWay},    // processing
      {3, stopped, JobStanding::kStopped},  // pending in a stopped queue
      {5, stopped, JobStanding::kStopped},
      {4, idle, JobStanding::kStopped},   // held
      {6, idle, JobStanding::kStopped},   // stopped
      {7, idle, JobStanding::kEnded},     // cancelled
      {8, stopped, JobStanding::kEnded},  // aborted
      {9, idle, JobStanding::kPrinted},
      {9, stopped, JobStanding::kPrinted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandingOf(c.job_state, c.queue), c.standing)
        << "job state " << c.job_state << ", queue " << c.queue.state;
  }
}

TEST(CupsSettle, DecidesEachLookAtAJob) {
  using enum JobStanding;
  using enum SettleStep;
  struct Case {
    const char* what;
    JobLook look;
    SettleDecision next;
  };
  // clang-format off
  //  answered, standing, silent too long, last look, stop said
  const std::vector<Case> cases = {
      {"no answer yet",            {false, kOnItsWay, false, false, false}, {false, kAskAgain}},
      {"no answer for too long",   {false, kOnItsWay, true,  false, false}, {false, kGiveUp}},
      {"no answer at the end",     {false, kOnItsWay, false, true,  false}, {false, kGiveUp}},
      {"no answer, once stopped",  {false, kStopped,  false, false, true},  {false, kAskAgain}},
      {"printed",                  {true,  kPrinted,  false, false, false}, {false, kDone}},
      {"printed at the end",       {true,  kPrinted,  false, true,  false}, {false, kDone}},
      {"cancelled or aborted",     {true,  kEnded,    false, false, false}, {false, kFailed}},
      {"on its way",               {true,  kOnItsWay, false, false, false}, {false, kWait}},
      {"on its way at the end",    {true,  kOnItsWay, false, true,  false}, {false, kLeftToQueue}},
      {"stopped, first seen",      {true,  kStopped,  false, false, false}, {true,  kWait}},
      {"stopped, said before",     {true,  kStopped,  false, false, true},  {false, kWait}},
      {"stopped at the end",       {true,  kStopped,  false, true,  true},  {false, kFailedStopped}},
      {"stopped, first at the end",{true,  kStopped,  false, true,  false}, {true,  kFailedStopped}},
      // An answer counts, however long the silence before it was.
      {"answered after silence",   {true,  kOnItsWay, true,  false, false}, {false, kWait}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const SettleDecision next = NextSettleStep(c.look);
    EXPECT_EQ(next.step, c.next.step) << c.what;
    EXPECT_EQ(next.say_stopped, c.next.say_stopped) << c.what;
  }
}

}  // namespace
}  // namespace chirovista
