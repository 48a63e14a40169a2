// Print queues through libcups: the queue's state over IPP before each
// printer operation, and the printout as one PDF job at its end.
#include "platform/print/cups_target.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/devices/interrupt.h"
#include "platform/devices/message.h"
#include "platform/host/waits.h"
#include "platform/print/pdf_target.h"
#include "platform/printers/queue_name.h"

namespace chirovista {
namespace {

static_assert(kPrinterIdle == IPP_PSTATE_IDLE &&
              kPrinterProcessing == IPP_PSTATE_PROCESSING &&
              kPrinterStopped == IPP_PSTATE_STOPPED);
static_assert(kJobPending == IPP_JSTATE_PENDING &&
              kJobHeld == IPP_JSTATE_HELD &&
              kJobProcessing == IPP_JSTATE_PROCESSING &&
              kJobStopped == IPP_JSTATE_STOPPED &&
              kJobCanceled == IPP_JSTATE_CANCELED &&
              kJobAborted == IPP_JSTATE_ABORTED &&
              kJobCompleted == IPP_JSTATE_COMPLETED);

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

constexpr int kSettlePollMs = 200;

std::string Shown(std::string_view text) { return Printable(text, 80); }

// The printer-uri of a queue; the name was checked when the target was made.
std::string QueueUri(const std::string& queue) {
  std::array<char, HTTP_MAX_URI> uri{};
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), uri.size(), "ipp", nullptr,
                   "localhost", ippPort(), "/printers/%s", queue.c_str());
  return uri.data();
}

const char* MediaOf(Paper paper) {
  return paper == Paper::kA4 ? "iso_a4_210x297mm" : "na_letter_8.5x11in";
}

}  // namespace

struct CupsTarget::Server {
  // Looked at every tenth of a second during an exchange, so that a signal
  // or the end of the wait ends an exchange with a server that does not
  // answer.
  static int KeepWaiting(http_t* /*http*/, void* self) {
    const auto* server = static_cast<const Server*>(self);
    if (server->signals == Signals::kEndIt && server->interrupt != nullptr &&
        server->interrupt->signal() != 0) {
      return 0;
    }
    return Clock::now() < server->deadline ? 1 : 0;
  }

  // Asks about `queue`, or about its job `job_id` when that is not 0, for
  // the `wanted` attributes: the answer, or none with the server's status in
  // `status`. The connection is open.
  Ipp Ask(ipp_op_t op, const std::string& queue, int job_id,
          std::span<const char* const> wanted, int& status) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri",
                 nullptr, QueueUri(queue).c_str());
    if (job_id != 0) {
      ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                    job_id);
    }
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                  "requested-attributes", static_cast<int>(wanted.size()),
                  nullptr, wanted.data());
    Ipp response(cupsDoRequest(http.get(), request, "/"));
    status = cupsLastError();
    if (response != nullptr && status <= IPP_STATUS_OK_CONFLICTING) {
      return response;
    }
    if (response == nullptr) {
      // A connection the server closed counts as no server; one cut short
      // by the wait starts afresh next time, with nothing of the old answer.
      if (httpGetFd(http.get()) < 0) {
        status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
      }
      http.reset();
    }
    return nullptr;
  }

  std::unique_ptr<http_t, HttpClose> http;
  const Interrupt* interrupt = nullptr;
  Clock::time_point deadline;
  Signals signals = Signals::kEndIt;
};

CupsTarget::CupsTarget(std::string queue, Paper paper, std::string font,
                       const Interrupt* interrupt, PrinterWaits waits)
    : named_queue_(std::move(queue)),
      paper_(paper),
      font_(std::move(font)),
      interrupt_(interrupt),
      waits_(waits),
      server_(std::make_unique<Server>()) {
  server_->interrupt = interrupt;
}

CupsTarget::~CupsTarget() = default;

void CupsTarget::Allow(int ms, Signals signals) {
  server_->deadline = Clock::now() + std::chrono::milliseconds(ms);
  server_->signals = signals;
}

void CupsTarget::ThrowIfInterrupted() const {
  if (interrupt_ != nullptr && interrupt_->signal() != 0) {
    throw EndBySignal(interrupt_->signal());
  }
}

bool CupsTarget::Connect() {
  if (server_->http != nullptr) return true;
  server_->http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                   cupsEncryption(), 1, waits_.not_ready_ms,
                                   nullptr));
  if (server_->http == nullptr) {
    ThrowIfInterrupted();
    return false;
  }
  httpSetTimeout(server_->http.get(), 0.1, &Server::KeepWaiting, server_.get());
  return true;
}

void CupsTarget::Refuse(PrinterErrorKind kind, std::string_view reason) const {
  const std::string where = queue_.empty()
                                ? "the default print queue"
                                : Concat("the print queue ", Shown(queue_));
  SayOnStderr(Concat(where,
                     kind == PrinterErrorKind::kUnavailable
                         ? " is unavailable: "
                         : " is not ready: ",
                     reason));
  throw PrinterError{kind, 0};
}

bool CupsTarget::AskQueue(const std::string& queue, QueueState& state,
                          int& status, bool all) {
  static constexpr std::array<const char*, 7> kWanted{
      "printer-state",
      "printer-state-reasons",
      "printer-is-accepting-jobs",
      "printer-state-message",
      "printer-make-and-model",
      "document-format-supported",
      "document-format-preferred"};
  if (!Connect()) {
    status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    return false;
  }
  Allow(waits_.not_ready_ms);
  const Ipp response =
      server_->Ask(IPP_OP_GET_PRINTER_ATTRIBUTES, queue, 0,
                   std::span(kWanted).first(all ? kWanted.size() : 4), status);
  if (response == nullptr) return false;
  state = QueueState{};
  if (ipp_attribute_t* a =
          ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM)) {
    state.state = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    state.accepting = ippGetBoolean(a, 0) != 0;
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      state.reasons.emplace_back(ippGetString(a, i, nullptr));
    }
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "printer-state-message", IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(a, 0, nullptr)) state.message = text;
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "printer-make-and-model", IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(a, 0, nullptr)) {
      state.make_and_model = text;
    }
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "document-format-supported", IPP_TAG_MIMETYPE)) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      state.formats.emplace_back(ippGetString(a, i, nullptr));
    }
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "document-format-preferred", IPP_TAG_MIMETYPE)) {
    if (const char* text = ippGetString(a, 0, nullptr)) {
      state.preferred_format = text;
    }
  }
  return true;
}

void CupsTarget::CheckQueue(bool fresh) {
  if (!fresh &&
      Clock::now() - checked_ < std::chrono::milliseconds(kQueueStateFreshMs)) {
    return;
  }
  QueueState state;
  int status = 0;
  if (!AskQueue(queue_, state, status, fresh)) {
    ThrowIfInterrupted();
    // No such queue, or no server to ask: no printer there. A server that
    // did not answer in time, or said anything else, is a printer that is
    // not ready yet.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
      Refuse(PrinterErrorKind::kUnavailable, "no such queue");
    }
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      Refuse(PrinterErrorKind::kUnavailable,
             Concat("no print server at ", Shown(cupsServer())));
    }
    Refuse(PrinterErrorKind::kNotReady,
           Concat("the print server does not answer (",
                  Shown(cupsLastErrorString()), ")"));
  }
  if (const auto kind = QueueProblem(state)) Refuse(*kind, QueueTrouble(state));
  if (fresh) document_ = DocumentFor(state);
  checked_ = Clock::now();
}

bool HasDefaultCupsQueue() {
  // Asked at start: a server that is far away or does not answer is
  // given two seconds, not the library's own minutes.
  constexpr int kAskMs = 2000;
  const std::unique_ptr<http_t, HttpClose> http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                   cupsEncryption(), 1, kAskMs, nullptr));
  if (http == nullptr) return false;
  httpSetTimeout(http.get(), kAskMs / 1000.0, nullptr, nullptr);
  cups_dest_t* dest = cupsGetNamedDest(http.get(), nullptr, nullptr);
  if (dest == nullptr) return false;
  cupsFreeDests(1, dest);
  return true;
}

void CupsTarget::Open() {
  if (open_) return;
  queue_ = named_queue_;
  if (queue_.empty()) {
    if (!Connect()) {
      Refuse(PrinterErrorKind::kUnavailable,
             Concat("no print server at ", Shown(cupsServer())));
    }
    Allow(waits_.not_ready_ms);
    cups_dest_t* dest = cupsGetNamedDest(server_->http.get(), nullptr, nullptr);
    if (dest == nullptr) {
      ThrowIfInterrupted();
      Refuse(PrinterErrorKind::kUnavailable, "no default queue");
    }
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    if (const std::string problem = CupsQueueNameProblem(name);
        !problem.empty()) {
      Refuse(PrinterErrorKind::kUnavailable,
             Concat("the default queue's name ", problem));
    }
    queue_ = std::move(name);
  }
  CheckQueue(true);
  bytes_.clear();
  open_ = true;
}

void CupsTarget::Write(std::span<const std::uint8_t> bytes) {
  if (!open_) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  CheckQueue(false);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

int CupsTarget::Submit(const std::string& document, const std::string& title,
                       std::string& detail) {
  const auto failed = [&detail](PrinterErrorKind kind) {
    detail = std::string(PrinterErrorMessage(kind)) + " (" +
             Shown(cupsLastErrorString()) + ")";
    return 0;
  };
  if (!Connect()) return failed(PrinterErrorKind::kUnavailable);
  http_t* http = server_->http.get();
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("media", MediaOf(paper_), 0, &options);
  Allow(waits_.not_ready_ms);
  const int id =
      cupsCreateJob(http, queue_.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id == 0) {
    const ipp_status_t status = cupsLastError();
    server_->http.reset();
    ThrowIfInterrupted();
    return failed(status == IPP_STATUS_ERROR_NOT_FOUND
                      ? PrinterErrorKind::kUnavailable
                  : status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
                      ? PrinterErrorKind::kNotReady
                      : PrinterErrorKind::kOther);
  }
  // The document may take longer than an answer to go out.
  Allow(waits_.printout_ms);
  bool sent = cupsStartDocument(
                  http, queue_.c_str(), id,
                  document_.text ? "palm-reading.txt" : "palm-reading.pdf",
                  document_.format.c_str(), 1) == HTTP_STATUS_CONTINUE;
  constexpr std::size_t kChunk = std::size_t{64} * 1024;
  for (std::size_t at = 0; sent && at < document.size(); at += kChunk) {
    sent = cupsWriteRequestData(http, document.data() + at,
                                std::min(kChunk, document.size() - at)) ==
           HTTP_STATUS_CONTINUE;
  }
  if (sent) sent = cupsFinishDocument(http, queue_.c_str()) == IPP_STATUS_OK;
  if (sent) return id;
  // Half a job is no printout: it goes, whatever cut it short.
  const int was_interrupted = interrupt_ != nullptr ? interrupt_->signal() : 0;
  failed(PrinterErrorKind::kOther);
  Allow(waits_.not_ready_ms, Signals::kLetItFinish);
  cupsCancelJob2(http, queue_.c_str(), id, 0);
  server_->http.reset();
  if (was_interrupted != 0) throw EndBySignal(was_interrupted);
  return 0;
}

Delivery CupsTarget::Finish() {
  if (!open_) return {};
  Delivery delivery;
  try {
    const std::string title =
        JobTitle(printouts_ + 1, std::chrono::system_clock::now());
    const std::string document =
        document_.text ? std::string(bytes_.begin(), bytes_.end())
                       : PrintoutPdf(bytes_, paper_, font_, title);
    std::string detail;
    const int id = document.empty() ? 0 : Submit(document, title, detail);
    if (!document.empty()) ++printouts_;
    if (id != 0) {
      jobs_.push_back({queue_, id, false, {}});
      delivery.where = "the print queue " + Shown(queue_) + " as job " +
                       JobName(jobs_.back());
    } else if (!document.empty()) {
      delivery = {Delivery::Outcome::kFailed, detail, {}};
    }
  } catch (const PrinterError& error) {
    delivery = {Delivery::Outcome::kFailed,
                std::string(PrinterErrorMessage(error.kind)),
                {}};
  }
  if (delivery.outcome == Delivery::Outcome::kFailed) {
    delivery.where = "the print queue " + Shown(queue_);
  }
  Close();
  return delivery;
}

std::string CupsTarget::JobName(const SentJob& job) const {
  return Shown(job.queue) + "-" + std::to_string(job.id);
}

int CupsTarget::AskJob(const SentJob& job, std::string& message) {
  static constexpr std::array<const char*, 2> kWanted{
      "job-state", "job-printer-state-message"};
  int status = 0;
  if (!Connect()) return 0;
  Allow(waits_.not_ready_ms);
  const Ipp response = server_->Ask(IPP_OP_GET_JOB_ATTRIBUTES, job.queue,
                                    job.id, kWanted, status);
  if (response == nullptr) {
    // Finished and forgotten.
    return status == IPP_STATUS_ERROR_NOT_FOUND ? kJobCompleted : 0;
  }
  int state = 0;
  if (ipp_attribute_t* a =
          ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM)) {
    state = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response.get(), "job-printer-state-message", IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(a, 0, nullptr)) message = text;
  }
  return state;
}

std::string CupsTarget::Unanswered() const {
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING
             ? "its answer has no state"
             : Shown(cupsLastErrorString());
}

CupsTarget::JobAnswer CupsTarget::LookAt(SentJob& job, bool last_look) {
  JobAnswer answer;
  answer.look = {.last_look = last_look, .stop_said = job.stop_said};
  answer.unanswered = "no print server answers";
  if (Connect()) {
    answer.state = AskJob(job, answer.message);
    // A job still to print stands as its queue does.
    const bool by_queue =
        answer.state == kJobPending || answer.state == kJobProcessing;
    int status = 0;
    answer.look.answered =
        answer.state != 0 &&
        (!by_queue || AskQueue(job.queue, answer.queue, status));
    if (!answer.look.answered) answer.unanswered = Unanswered();
  }
  ThrowIfInterrupted();
  const auto now = Clock::now();
  if (answer.look.answered) {
    job.unanswered_since.reset();
    answer.look.standing = StandingOf(answer.state, answer.queue);
  } else {
    if (!job.unanswered_since) job.unanswered_since = now;
    answer.look.silent_too_long =
        now - *job.unanswered_since >=
        std::chrono::milliseconds(waits_.not_ready_ms);
  }
  return answer;
}

bool CupsTarget::SayHowItWent(SentJob& job, const JobAnswer& answer,
                              const SettleDecision& next,
                              Clock::time_point deadline) const {
  const std::string name = JobName(job);
  const std::string where = "the print queue " + Shown(job.queue);
  const std::string because =
      answer.message.empty() ? std::string() : ": " + Shown(answer.message);
  if (next.say_stopped) {
    const std::string why = answer.queue.message.empty()
                                ? because
                                : ": " + Shown(answer.queue.message);
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now());
    SayOnStderr(Concat(
        "job ", name, " is stopped in ", where, why, "; waiting up to ",
        std::to_string(std::max<long long>(left.count(), 0)), " s for it"));
    job.stop_said = true;
  }
  switch (next.step) {
    case SettleStep::kAskAgain:
    case SettleStep::kWait:
    case SettleStep::kDone:
      break;
    case SettleStep::kGiveUp:
      SayOnStderr(Concat("the print server does not say how job ", name, " on ",
                         where, " went (", answer.unanswered, ")"));
      break;
    case SettleStep::kFailed:
      SayOnStderr(Concat(
          "the printout to ", where, " as job ", name, " failed: ",
          PrinterErrorMessage(PrinterErrorKind::kFault), " (the job was ",
          answer.state == kJobCanceled ? "cancelled" : "aborted", because,
          ")"));
      return false;
    case SettleStep::kFailedStopped:
      SayOnStderr(Concat("the printout to ", where, " as job ", name,
                         " failed: it is stopped in the queue, where it "
                         "stays"));
      return false;
    case SettleStep::kLeftToQueue:
      SayOnStderr(Concat("job ", name, " on ", where,
                         " is not printed yet; it is left to the queue"));
      break;
  }
  return true;
}

void CupsTarget::PauseUntilNextLook(Clock::time_point deadline) const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - Clock::now())
                        .count();
  const int pause =
      static_cast<int>(std::clamp<long long>(left, 0, kSettlePollMs));
  if (WaitForFd(-1, 0, pause, interrupt_) == WaitResult::kInterrupted) {
    ThrowIfInterrupted();
  }
}

bool CupsTarget::Settle() {
  bool all_well = true;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(waits_.printout_ms);
  // Each job until it has printed or ended, or the time is up.
  while (!jobs_.empty()) {
    const bool last_look = Clock::now() >= deadline;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      const JobAnswer answer = LookAt(*it, last_look);
      const SettleDecision next = NextSettleStep(answer.look);
      all_well = SayHowItWent(*it, answer, next, deadline) && all_well;
      const bool settled =
          next.step != SettleStep::kAskAgain && next.step != SettleStep::kWait;
      it = settled ? jobs_.erase(it) : it + 1;
    }
    if (jobs_.empty() || last_look) break;
    PauseUntilNextLook(deadline);
  }
  return all_well;
}

void CupsTarget::Close() {
  // A printout not finished is not printed: no half analysis on paper.
  bytes_.clear();
  open_ = false;
}

}  // namespace chirovista
