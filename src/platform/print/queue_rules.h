// What a print queue's answers mean, apart from the print server's client:
// whether a queue can print, what a printout is sent to it as, how a job
// stands and what the wait at the end does with it. Pure rules, tested
// without a server.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/printer.h"

namespace chirovista {

// IPP's numbers for a printer's and a job's states, as servers send them.
inline constexpr int kPrinterIdle = 3;
inline constexpr int kPrinterProcessing = 4;
inline constexpr int kPrinterStopped = 5;
inline constexpr int kJobPending = 3;
inline constexpr int kJobHeld = 4;
inline constexpr int kJobProcessing = 5;
inline constexpr int kJobStopped = 6;
inline constexpr int kJobCanceled = 7;
inline constexpr int kJobAborted = 8;
inline constexpr int kJobCompleted = 9;

// What a print queue says of itself.
struct QueueState {
  int state = 3;                     // 3 idle, 4 processing, 5 stopped
  bool accepting = true;             // whether it takes new jobs
  std::vector<std::string> reasons;  // "media-empty-error", "paused", ...
  std::string message;               // for people, may be empty
  // Asked once a printout: what the queue's printer is and takes.
  std::string make_and_model;        // "Local Raw Printer" for a raw queue
  std::vector<std::string> formats;  // document-format-supported
  std::string preferred_format;      // document-format-preferred, if said
};

// The printer error a queue in `state` gives; none when it takes jobs.
std::optional<PrinterErrorKind> QueueProblem(const QueueState& state);
// Why a queue in `state` cannot print, for the user: "stopped", "not
// accepting jobs", "out of paper", and the queue's message.
std::string QueueTrouble(const QueueState& state);

// What a printout is sent to a queue as: its PDF pages, or, for a line
// printer (a raw queue, a text-only printer, a queue that prefers text or
// takes no PDF), its own bytes, the CP437 text with its line ends and form
// feeds, in `format`.
struct DocumentChoice {
  bool text = false;
  std::string format;  // a MIME type the queue takes
  bool operator==(const DocumentChoice&) const = default;
};
DocumentChoice DocumentFor(const QueueState& state);

// A print job's name: the printout's title, number in the run and local
// time to the millisecond, so that printers which name files after their
// jobs keep each one, of this run and of another.
std::string JobTitle(int printout, std::chrono::system_clock::time_point when);

// Where a job stands, from its state and its queue's.
enum class JobStanding {
  kOnItsWay,  // pending or printing in a queue that prints
  kPrinted,
  kEnded,    // cancelled or aborted
  kStopped,  // held, stopped, or in a stopped queue
};
JobStanding StandingOf(int job_state, const QueueState& queue);

// One look at a printed job during the wait at the end of the run.
struct JobLook {
  bool answered = false;  // the server said how the job (and its queue) is
  JobStanding standing = JobStanding::kOnItsWay;  // when answered
  bool silent_too_long = false;  // unanswered for kNotReadyTimeoutMs by now
  bool last_look = false;        // the wait is over
  bool stop_said = false;        // the user was told the job is stopped
};

// What the wait does with the job after a look.
enum class SettleStep {
  kAskAgain,       // no answer yet: asked again at the next look
  kGiveUp,         // no answer for too long, or at the end: said, dropped
  kDone,           // printed: dropped
  kFailed,         // cancelled or aborted: said, a failure
  kWait,           // on its way, or stopped and said: looked at again
  kFailedStopped,  // still stopped at the end: said, a failure
  kLeftToQueue,    // still on its way at the end: said, dropped
};
struct SettleDecision {
  bool say_stopped = false;  // say first that the job is stopped
  SettleStep step = SettleStep::kWait;
  bool operator==(const SettleDecision&) const = default;
};
SettleDecision NextSettleStep(const JobLook& look);

}  // namespace chirovista
