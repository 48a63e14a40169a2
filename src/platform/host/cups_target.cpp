// Print queues through libcups: the queue's state over IPP before each
// printer operation, and the printout as one PDF job at its end.
#include "platform/host/cups_target.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/devices/interrupt.h"
#include "platform/devices/printable.h"

namespace chirovista {
namespace {

constexpr std::string_view kPrefix = "cups:";
constexpr std::size_t kMaxQueueName = 127;
constexpr int kSettlePollMs = 200;

bool HasReason(const QueueState& state, std::string_view reason) {
  // Reasons may carry a severity: "media-empty-error".
  return std::any_of(state.reasons.begin(), state.reasons.end(),
                     [reason](const std::string& r) {
                       return r == reason || (r.starts_with(reason) &&
                                              r.size() > reason.size() &&
                                              r[reason.size()] == '-');
                     });
}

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

bool IsCupsTarget(std::string_view target) {
  return target.starts_with(kPrefix);
}

std::string CupsQueueOf(std::string_view target) {
  return std::string(target.substr(kPrefix.size()));
}

std::string CupsQueueNameProblem(std::string_view name) {
  if (name.size() > kMaxQueueName) {
    return "is longer than " + std::to_string(kMaxQueueName) + " bytes";
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127 || c == '/' || c == '\\' || c == '#' ||
        c == '?' || c == '\'' || c == '"') {
      return "holds a character no print queue's name has";
    }
  }
  return {};
}

std::optional<PrinterErrorKind> QueueProblem(const QueueState& state) {
  if (HasReason(state, "media-empty") || HasReason(state, "media-needed")) {
    return PrinterErrorKind::kOutOfPaper;
  }
  if (state.state == IPP_PSTATE_STOPPED || !state.accepting) {
    return PrinterErrorKind::kNotReady;
  }
  return std::nullopt;
}

JobStanding StandingOf(int job_state, const QueueState& queue) {
  switch (job_state) {
    case IPP_JSTATE_COMPLETED:
      return JobStanding::kPrinted;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
      return JobStanding::kEnded;
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_STOPPED:
      return JobStanding::kStopped;
    default:
      return queue.state == IPP_PSTATE_STOPPED ? JobStanding::kStopped
                                               : JobStanding::kOnItsWay;
  }
}

CupsTarget::CupsTarget(std::string queue, Paper paper, std::string font,
                       const Interrupt* interrupt, int job_wait_ms)
    : named_queue_(std::move(queue)),
      paper_(paper),
      font_(std::move(font)),
      interrupt_(interrupt),
      job_wait_ms_(job_wait_ms) {}

CupsTarget::~CupsTarget() { DropConnection(); }

void CupsTarget::DropConnection() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

int CupsTarget::KeepWaiting(http_t* /*http*/, void* self) {
  const auto* target = static_cast<const CupsTarget*>(self);
  if (target->heed_interrupt_ && target->interrupt_ != nullptr &&
      target->interrupt_->signal() != 0) {
    return 0;
  }
  return Clock::now() < target->deadline_ ? 1 : 0;
}

void CupsTarget::ThrowIfInterrupted() const {
  if (heed_interrupt_ && interrupt_ != nullptr && interrupt_->signal() != 0) {
    throw EndBySignal(interrupt_->signal());
  }
}

http_t* CupsTarget::Connection() {
  if (http_ == nullptr) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                         cupsEncryption(), 1, kNotReadyTimeoutMs, nullptr);
    if (http_ == nullptr) {
      ThrowIfInterrupted();
      throw PrinterError{PrinterErrorKind::kUnavailable, 0};
    }
    // Looked at every tenth of a second, so that a signal or the end of
    // the wait ends an exchange with a server that does not answer.
    httpSetTimeout(http_, 0.1, &CupsTarget::KeepWaiting, this);
  }
  return http_;
}

ipp_t* CupsTarget::Ask(ipp_op_t op, const std::string& queue, int job_id,
                       std::span<const char* const> wanted, int& status) {
  http_t* http = Connection();
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               QueueUri(queue).c_str());
  if (job_id != 0) {
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                  job_id);
  }
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                "requested-attributes", static_cast<int>(wanted.size()),
                nullptr, wanted.data());
  Allow(kNotReadyTimeoutMs);
  ipp_t* response = cupsDoRequest(http, request, "/");
  status = cupsLastError();
  if (response != nullptr && status <= IPP_STATUS_OK_CONFLICTING) {
    return response;
  }
  if (response == nullptr) {
    // A connection the server closed counts as no server; one cut short by
    // the wait starts afresh next time, with nothing of the old answer.
    if (httpGetFd(http_) < 0) status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    DropConnection();
  }
  ippDelete(response);
  return nullptr;
}

bool CupsTarget::AskQueue(const std::string& queue, QueueState& state,
                          int& status) {
  static constexpr std::array<const char*, 4> kWanted{
      "printer-state", "printer-state-reasons", "printer-is-accepting-jobs",
      "printer-state-message"};
  ipp_t* response =
      Ask(IPP_OP_GET_PRINTER_ATTRIBUTES, queue, 0, kWanted, status);
  if (response == nullptr) return false;
  state = QueueState{};
  if (ipp_attribute_t* a =
          ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
    state.state = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    state.accepting = ippGetBoolean(a, 0) != 0;
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons",
                                            IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      state.reasons.emplace_back(ippGetString(a, i, nullptr));
    }
  }
  if (ipp_attribute_t* a =
          ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(a, 0, nullptr)) state.message = text;
  }
  ippDelete(response);
  return true;
}

void CupsTarget::CheckQueue(bool fresh) {
  if (!fresh &&
      Clock::now() - checked_ < std::chrono::milliseconds(kQueueStateFreshMs)) {
    return;
  }
  QueueState state;
  int status = 0;
  if (!AskQueue(queue_, state, status)) {
    ThrowIfInterrupted();
    // No such queue, or no server to ask: no printer there. A server that
    // did not answer in time, or said anything else, is a printer that is
    // not ready yet.
    const bool missing = status == IPP_STATUS_ERROR_NOT_FOUND ||
                         status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    throw PrinterError{
        missing ? PrinterErrorKind::kUnavailable : PrinterErrorKind::kNotReady,
        0};
  }
  if (const auto kind = QueueProblem(state)) throw PrinterError{*kind, 0};
  checked_ = Clock::now();
}

void CupsTarget::Open() {
  if (open_) return;
  queue_ = named_queue_;
  if (queue_.empty()) {
    Allow(kNotReadyTimeoutMs);
    cups_dest_t* dest = cupsGetNamedDest(Connection(), nullptr, nullptr);
    if (dest == nullptr) {
      ThrowIfInterrupted();
      throw PrinterError{PrinterErrorKind::kUnavailable, 0};
    }
    queue_ = dest->name;
    cupsFreeDests(1, dest);
    if (!CupsQueueNameProblem(queue_).empty()) {
      throw PrinterError{PrinterErrorKind::kUnavailable, 0};
    }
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

int CupsTarget::Submit(const std::string& pdf, std::string& detail) {
  const auto failed = [&detail](PrinterErrorKind kind) {
    detail = std::string(PrinterErrorMessage(kind)) + " (" +
             Shown(cupsLastErrorString()) + ")";
    return 0;
  };
  http_t* http = Connection();
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("media", MediaOf(paper_), 0, &options);
  Allow(kNotReadyTimeoutMs);
  const int id =
      cupsCreateJob(http, queue_.c_str(), kPrintoutTitle, count, options);
  cupsFreeOptions(count, options);
  if (id == 0) {
    const ipp_status_t status = cupsLastError();
    DropConnection();
    ThrowIfInterrupted();
    return failed(status == IPP_STATUS_ERROR_NOT_FOUND
                      ? PrinterErrorKind::kUnavailable
                  : status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
                      ? PrinterErrorKind::kNotReady
                      : PrinterErrorKind::kOther);
  }
  // The document may take longer than an answer to go out.
  Allow(kPrintoutWaitMs);
  bool sent = cupsStartDocument(http, queue_.c_str(), id, "palm-reading.pdf",
                                CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
  constexpr std::size_t kChunk = std::size_t{64} * 1024;
  for (std::size_t at = 0; sent && at < pdf.size(); at += kChunk) {
    sent = cupsWriteRequestData(http, pdf.data() + at,
                                std::min(kChunk, pdf.size() - at)) ==
           HTTP_STATUS_CONTINUE;
  }
  if (sent) sent = cupsFinishDocument(http, queue_.c_str()) == IPP_STATUS_OK;
  if (sent) return id;
  // Half a job is no printout: it goes, whatever cut it short.
  const int was_interrupted = interrupt_ != nullptr ? interrupt_->signal() : 0;
  failed(PrinterErrorKind::kOther);
  heed_interrupt_ = false;
  Allow(kNotReadyTimeoutMs);
  cupsCancelJob2(http, queue_.c_str(), id, 0);
  heed_interrupt_ = true;
  DropConnection();
  if (was_interrupted != 0) throw EndBySignal(was_interrupted);
  return 0;
}

Delivery CupsTarget::Finish() {
  if (!open_) return {};
  Delivery delivery;
  try {
    const std::string pdf = PrintoutPdf(bytes_, paper_, font_);
    std::string detail;
    const int id = pdf.empty() ? 0 : Submit(pdf, detail);
    if (id != 0) {
      jobs_.push_back({queue_, id, false, {}});
      delivery.where = "the print queue " + Shown(queue_) + " as job " +
                       JobName(jobs_.back());
    } else if (!pdf.empty()) {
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
  ipp_t* response =
      Ask(IPP_OP_GET_JOB_ATTRIBUTES, job.queue, job.id, kWanted, status);
  if (response == nullptr) {
    // Finished and forgotten.
    return status == IPP_STATUS_ERROR_NOT_FOUND ? IPP_JSTATE_COMPLETED : 0;
  }
  int state = 0;
  if (ipp_attribute_t* a =
          ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
    state = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a = ippFindAttribute(
          response, "job-printer-state-message", IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(a, 0, nullptr)) message = text;
  }
  ippDelete(response);
  return state;
}

bool CupsTarget::Settle() {
  bool all_well = true;
  const auto deadline = Clock::now() + std::chrono::milliseconds(job_wait_ms_);
  // Each job until it has printed or ended, or the time is up.
  while (!jobs_.empty()) {
    const bool last_look = Clock::now() >= deadline;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      const std::string name = JobName(*it);
      const std::string where = "the print queue " + Shown(it->queue);
      std::string message;
      QueueState queue;
      int status = 0;
      int state = 0;
      bool answered = false;
      std::string unanswered = "no print server answers";
      try {
        state = AskJob(*it, message);
        // A job still to print stands as its queue does.
        const bool by_queue =
            state == IPP_JSTATE_PENDING || state == IPP_JSTATE_PROCESSING;
        answered =
            state != 0 && (!by_queue || AskQueue(it->queue, queue, status));
        if (!answered) {
          unanswered = cupsLastError() <= IPP_STATUS_OK_CONFLICTING
                           ? "its answer has no state"
                           : Shown(cupsLastErrorString());
        }
      } catch (const PrinterError&) {
        answered = false;
      }
      ThrowIfInterrupted();
      // A question without an answer is asked again at the next look: a
      // server busy for a moment, or one restarted, says how the job went
      // after all. Only a server silent for as long as a printer may take
      // to get ready, or at the end of the wait, leaves the job unknown.
      if (!answered) {
        const auto now = Clock::now();
        if (!it->unanswered_since) it->unanswered_since = now;
        if (!last_look && now - *it->unanswered_since <
                              std::chrono::milliseconds(kNotReadyTimeoutMs)) {
          ++it;
          continue;
        }
        std::fprintf(stderr,
                     "chirovista: the print server does not say how job %s "
                     "on %s went (%s)\n",
                     name.c_str(), where.c_str(), unanswered.c_str());
        it = jobs_.erase(it);
        continue;
      }
      it->unanswered_since.reset();
      const std::string because =
          message.empty() ? std::string() : ": " + Shown(message);
      const JobStanding standing = StandingOf(state, queue);
      if (standing == JobStanding::kPrinted) {
        it = jobs_.erase(it);
        continue;
      }
      if (standing == JobStanding::kEnded) {
        std::fprintf(
            stderr,
            "chirovista: the printout to %s as job %s failed: %s "
            "(the job was %s%s)\n",
            where.c_str(), name.c_str(),
            std::string(PrinterErrorMessage(PrinterErrorKind::kFault)).c_str(),
            state == IPP_JSTATE_CANCELED ? "cancelled" : "aborted",
            because.c_str());
        all_well = false;
        it = jobs_.erase(it);
        continue;
      }
      if (standing == JobStanding::kStopped && !it->stop_said) {
        const std::string why =
            queue.message.empty() ? because : ": " + Shown(queue.message);
        const auto left =
            std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now());
        std::fprintf(
            stderr,
            "chirovista: job %s is stopped in %s%s; waiting up to %lld "
            "s for it\n",
            name.c_str(), where.c_str(), why.c_str(),
            static_cast<long long>(std::max<long long>(left.count(), 0)));
        it->stop_said = true;
      }
      if (last_look) {
        if (standing == JobStanding::kStopped) {
          std::fprintf(stderr,
                       "chirovista: the printout to %s as job %s failed: it "
                       "is stopped in the queue, where it stays\n",
                       where.c_str(), name.c_str());
          all_well = false;
        } else {
          std::fprintf(stderr,
                       "chirovista: job %s on %s is not printed yet; it is "
                       "left to the queue\n",
                       name.c_str(), where.c_str());
        }
        it = jobs_.erase(it);
        continue;
      }
      ++it;
    }
    if (jobs_.empty() || last_look) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - Clock::now())
                          .count();
    const int pause =
        static_cast<int>(std::clamp<long long>(left, 0, kSettlePollMs));
    if (WaitForFd(-1, 0, pause, interrupt_) == WaitResult::kInterrupted) {
      ThrowIfInterrupted();
    }
  }
  return all_well;
}

void CupsTarget::Close() {
  // A printout not finished is not printed: no half analysis on paper.
  bytes_.clear();
  open_ = false;
}

}  // namespace chirovista
