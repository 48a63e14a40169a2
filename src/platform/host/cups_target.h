// Printouts through the system's print server: each printout one job of a
// print queue, its document the printout's PDF pages. The queue's state is
// the printer's state.
#pragma once

#include <cups/http.h>
#include <cups/ipp.h>

#include <chrono>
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

// Whether a printer target names a print queue: "cups:QUEUE", or "cups:"
// for the default queue.
bool IsCupsTarget(std::string_view target);
// The queue of a "cups:" target; empty for the default queue.
std::string CupsQueueOf(std::string_view target);
// Why a print server would not take `name` as a queue's name; empty when
// it would.
std::string CupsQueueNameProblem(std::string_view name);

// What a print queue says of itself.
struct QueueState {
  int state = 3;                     // 3 idle, 4 processing, 5 stopped
  bool accepting = true;             // whether it takes new jobs
  std::vector<std::string> reasons;  // "media-empty-error", "paused", ...
  std::string message;               // for people, may be empty
};

// The printer error a queue in `state` gives; none when it takes jobs.
std::optional<PrinterErrorKind> QueueProblem(const QueueState& state);

// Where a job stands, from its state and its queue's.
enum class JobStanding {
  kOnItsWay,  // pending or printing in a queue that prints
  kPrinted,
  kEnded,    // cancelled or aborted
  kStopped,  // held, stopped, or in a stopped queue
};
JobStanding StandingOf(int job_state, const QueueState& queue);

class CupsTarget : public PrinterTarget {
 public:
  // An empty `queue` is the default queue, as the print server and the
  // user's settings name it when the printout starts.
  CupsTarget(std::string queue, Paper paper, std::string font,
             const Interrupt* interrupt = nullptr,
             int job_wait_ms = kPrintoutWaitMs);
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

  // The connection to the server; throws PrinterError (unavailable).
  http_t* Connection();
  void DropConnection();
  // Asks the server, unless it answered within kQueueStateFreshMs and
  // `fresh` is false; throws PrinterError when the queue cannot print.
  void CheckQueue(bool fresh);
  // Asks the server about `queue`, or about its job `job_id` when that is
  // not 0, for the `wanted` attributes: the answer, or nullptr with the
  // server's status in `status`.
  ipp_t* Ask(ipp_op_t op, const std::string& queue, int job_id,
             std::span<const char* const> wanted, int& status);
  // The queue's state; false, with the server's status in `status`, when it
  // cannot be had.
  bool AskQueue(const std::string& queue, QueueState& state, int& status);
  // The job's state (IPP job-state), or 0 when it cannot be had.
  int AskJob(const SentJob& job, std::string& message);
  // Sends `pdf` as a new job; its id, or 0 with `detail` said.
  int Submit(const std::string& pdf, std::string& detail);
  // Starts an exchange with the server that may last `ms`.
  void Allow(int ms) {
    deadline_ = Clock::now() + std::chrono::milliseconds(ms);
  }
  // Ends the program when a signal cut an exchange short.
  void ThrowIfInterrupted() const;
  static int KeepWaiting(http_t* http, void* self);
  std::string JobName(const SentJob& job) const;

  std::string named_queue_;  // as given; empty for the default
  std::string queue_;        // the queue of the printout under way
  Paper paper_;
  std::string font_;
  const Interrupt* interrupt_;
  int job_wait_ms_;
  http_t* http_ = nullptr;
  Clock::time_point deadline_;
  Clock::time_point checked_;  // when the queue last said it could print
  bool heed_interrupt_ = true;
  bool open_ = false;
  std::vector<std::uint8_t> bytes_;
  std::vector<SentJob> jobs_;
};

}  // namespace chirovista
