#include "platform/print/queue_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/core/paper.h"
#include "platform/devices/message.h"

namespace chirovista {
namespace {

bool HasReason(const QueueState& state, std::string_view reason) {
  // Reasons may carry a severity: "media-empty-error".
  return std::any_of(state.reasons.begin(), state.reasons.end(),
                     [reason](const std::string& r) {
                       return r == reason || (r.starts_with(reason) &&
                                              r.size() > reason.size() &&
                                              r[reason.size()] == '-');
                     });
}

}  // namespace

std::optional<PrinterErrorKind> QueueProblem(const QueueState& state) {
  if (HasReason(state, "media-empty") || HasReason(state, "media-needed")) {
    return PrinterErrorKind::kOutOfPaper;
  }
  if (state.state == kPrinterStopped || !state.accepting) {
    return PrinterErrorKind::kNotReady;
  }
  return std::nullopt;
}

std::string QueueTrouble(const QueueState& state) {
  std::string trouble;
  if (HasReason(state, "media-empty") || HasReason(state, "media-needed")) {
    trouble = "out of paper";
  } else if (state.state == kPrinterStopped) {
    trouble = state.accepting ? "stopped" : "stopped, not accepting jobs";
  } else if (!state.accepting) {
    trouble = "not accepting jobs";
  }
  if (!trouble.empty() && !state.message.empty()) {
    trouble += " (" + Printable(state.message, 80) + ")";
  }
  return trouble;
}

DocumentChoice DocumentFor(const QueueState& state) {
  const auto takes = [&state](std::string_view format) {
    return std::find(state.formats.begin(), state.formats.end(), format) !=
           state.formats.end();
  };
  std::string model = state.make_and_model;
  std::transform(model.begin(), model.end(), model.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  const bool line_printer =
      model == "local raw printer" ||
      model.find("text-only") != std::string::npos ||
      model.find("text only") != std::string::npos ||
      state.preferred_format == "text/plain" ||
      (!state.formats.empty() && !takes("application/pdf"));
  if (!line_printer) return {false, "application/pdf"};
  // Raw, so that no filter reflows or re-encodes the lines; a queue that
  // takes no raw jobs gets them as plain text.
  for (const char* format :
       {"application/vnd.cups-raw", "text/plain", "application/octet-stream"}) {
    if (takes(format)) return {true, format};
  }
  return {true, "application/vnd.cups-raw"};
}

std::string JobTitle(int printout, std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      when.time_since_epoch())
                      .count() %
                  1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  std::array<char, 40> time{};
  const std::size_t n =
      std::strftime(time.data(), time.size(), "%Y-%m-%d %H-%M-%S", &local);
  std::snprintf(time.data() + n, time.size() - n, "-%03d",
                static_cast<int>(ms));
  return Concat(kPrintoutTitle, " ", std::to_string(printout), " (",
                time.data(), ")");
}

JobStanding StandingOf(int job_state, const QueueState& queue) {
  switch (job_state) {
    case kJobCompleted:
      return JobStanding::kPrinted;
    case kJobCanceled:
    case kJobAborted:
      return JobStanding::kEnded;
    case kJobHeld:
    case kJobStopped:
      return JobStanding::kStopped;
    default:
      return queue.state == kPrinterStopped ? JobStanding::kStopped
                                            : JobStanding::kOnItsWay;
  }
}

SettleDecision NextSettleStep(const JobLook& look) {
  // A question without an answer is asked again at the next look: a server
  // busy for a moment, or one restarted, says how the job went after all.
  // Only a server silent for as long as a printer may take to get ready, or
  // at the end of the wait, leaves the job unknown.
  if (!look.answered) {
    return {false, look.last_look || look.silent_too_long
                       ? SettleStep::kGiveUp
                       : SettleStep::kAskAgain};
  }
  switch (look.standing) {
    case JobStanding::kPrinted:
      return {false, SettleStep::kDone};
    case JobStanding::kEnded:
      return {false, SettleStep::kFailed};
    case JobStanding::kStopped:
      return {!look.stop_said,
              look.last_look ? SettleStep::kFailedStopped : SettleStep::kWait};
    case JobStanding::kOnItsWay:
      break;
  }
  return {false, look.last_look ? SettleStep::kLeftToQueue : SettleStep::kWait};
}

}  // namespace chirovista
