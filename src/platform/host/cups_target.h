// Printouts through the system's print server: each printout one job of a
// print queue, its document the printout's PDF pages. The queue's state is
// the printer's state.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/printer.h"
#include "platform/host/pdf_target.h"
#include "platform/host/signals.h"

namespace chirovista {

// A queue's state is asked again when the last answer is this old: a
// printout's operations come in a burst, and an answer costs a millisecond.
inline constexpr int kQueueStateFreshMs = 100;

// Whether the print server (or the user's own settings) names a default
// queue: false without a server.
bool HasDefaultCupsQueue();

// Why a print server would not take `name` as a queue's name; empty when
// it would.
std::string CupsQueueNameProblem(std::string_view name);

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

class CupsTarget : public PrinterTarget {
 public:
  // An empty `queue` is the default queue, as the print server and the
  // user's settings name it when the printout starts.
  CupsTarget(std::string queue, Paper paper, std::string font,
             const Interrupt* interrupt = nullptr, PrinterWaits waits = {});
  ~CupsTarget() override;
  CupsTarget(const CupsTarget&) = delete;
  CupsTarget& operator=(const CupsTarget&) = delete;

  // Opening and each write first ask the queue how it stands.
  void Open() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  // Hands the printout to the queue as one job; delivered once the server
  // has taken all of it.
  Delivery Finish() override;
  bool Settle() override;
  void Close() override;

 private:
  struct SentJob {
    std::string queue;
    int id = 0;
    bool stop_said = false;
    // Since when the server has not said how the job stands.
    std::optional<std::chrono::steady_clock::time_point> unanswered_since;
  };
  using Clock = std::chrono::steady_clock;

  struct Server;  // the connection and the terms of the exchange under way

  // Opens the connection when there is none; false when there is no
  // server to connect to.
  bool Connect();
  // Starts an exchange with the server that may last `ms`; a signal ends it
  // unless `signals` says it goes on.
  enum class Signals { kEndIt, kLetItFinish };
  void Allow(int ms, Signals signals = Signals::kEndIt);
  // Asks the server, unless it answered within kQueueStateFreshMs and
  // `fresh` is false; throws PrinterError when the queue cannot print,
  // after saying why on stderr. `fresh` asks what the printer takes too.
  void CheckQueue(bool fresh);
  // The queue's state (with what it takes when `all`); false, with the
  // server's status in `status`, when it cannot be had.
  bool AskQueue(const std::string& queue, QueueState& state, int& status,
                bool all = false);
  // Says why the queue cannot print and throws that printer error.
  [[noreturn]] void Refuse(PrinterErrorKind kind,
                           std::string_view reason) const;
  // The job's state (IPP job-state), or 0 when it cannot be had.
  int AskJob(const SentJob& job, std::string& message);
  // Why the last question had no answer, for the user.
  std::string Unanswered() const;
  // Sends `document` as a new job named `title`; its id, or 0 with
  // `detail` said.
  int Submit(const std::string& document, const std::string& title,
             std::string& detail);
  // Ends the program when a signal cut an exchange short.
  void ThrowIfInterrupted() const;
  std::string JobName(const SentJob& job) const;

  std::string named_queue_;  // as given; empty for the default
  std::string queue_;        // the queue of the printout under way
  Paper paper_;
  std::string font_;
  const Interrupt* interrupt_;
  PrinterWaits waits_;
  std::unique_ptr<Server> server_;
  DocumentChoice document_;    // for the printout under way
  int printouts_ = 0;          // handed to the server in this run
  Clock::time_point checked_;  // when the queue last said it could print
  bool open_ = false;
  std::vector<std::uint8_t> bytes_;
  std::vector<SentJob> jobs_;
};

}  // namespace chirovista
