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

#include "platform/core/paper.h"
#include "platform/devices/interrupt.h"
#include "platform/devices/printer.h"
#include "platform/print/queue_rules.h"

namespace chirovista {

// A queue's state is asked again when the last answer is this old: a
// printout's operations come in a burst, and an answer costs a millisecond.
inline constexpr int kQueueStateFreshMs = 100;

// Whether the print server (or the user's own settings) names a default
// queue: false without a server.
bool HasDefaultCupsQueue();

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

  // The steps of settling: what the server says of a job, what the user is
  // told of it (false when it failed), and the pause before the next look.
  struct JobAnswer {
    JobLook look;
    int state = 0;  // IPP job-state, 0 when unknown
    std::string message;
    QueueState queue;
    std::string unanswered;  // why there was no answer
  };
  JobAnswer LookAt(SentJob& job, bool last_look);
  bool SayHowItWent(SentJob& job, const JobAnswer& answer,
                    const SettleDecision& next,
                    Clock::time_point deadline) const;
  void PauseUntilNextLook(Clock::time_point deadline) const;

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
