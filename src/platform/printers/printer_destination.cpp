#include "platform/printers/printer_destination.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "platform/devices/message.h"
#include "platform/host/user_dirs.h"
#include "platform/printers/print_module.h"
#include "platform/printers/printer_targets.h"
#include "platform/printers/queue_name.h"

namespace chirovista {
namespace {

constexpr std::string_view kQueuePrefix = "cups:";
constexpr std::string_view kDesktopForm = "desktop:";

bool EndsInPdf(std::string_view target) {
  if (target.size() < 4) return false;
  std::string end(target.substr(target.size() - 4));
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return end == ".pdf";
}

}  // namespace

std::variant<PrinterDestination, std::string> PrinterDestination::Parse(
    std::string_view target) {
  PrinterDestination destination;
  if (target.starts_with('|')) {
    destination.kind = Kind::kCommand;
    std::istringstream in{std::string(target.substr(1))};
    for (std::string word; in >> word;) destination.words.push_back(word);
    if (destination.words.empty())
      return "option --printer needs a path or |COMMAND";
  } else if (target.starts_with(kQueuePrefix)) {
    destination.kind = Kind::kQueue;
    destination.queue = std::string(target.substr(kQueuePrefix.size()));
    if (const std::string problem = CupsQueueNameProblem(destination.queue);
        !problem.empty()) {
      return "--printer " + Printable(target) + ": the queue's name " + problem;
    }
  } else if (target == kDesktopForm) {
    destination.kind = Kind::kDesktop;
  } else if (target.empty()) {
    return "option --printer needs a path or |COMMAND";
  } else {
    destination.kind = EndsInPdf(target) ? Kind::kPdf : Kind::kPath;
    destination.path = std::string(target);
    const std::size_t slash = destination.path.rfind('/');
    const std::size_t name_bytes =
        destination.path.size() - (slash == std::string::npos ? 0 : slash + 1);
    // ".pdf" alone would number its printouts "-2.pdf" and on, names that
    // read as options: a PDF file needs a name of its own.
    if (destination.kind == Kind::kPdf && name_bytes == 4) {
      return "--printer " + Printable(target) +
             ": a PDF file needs a name before .pdf";
    }
    if (destination.kind == Kind::kPdf && name_bytes > kLongestPdfName) {
      return "--printer " + Printable(target) + ": a PDF file's name may be " +
             std::to_string(kLongestPdfName) +
             " bytes at most, so that its printouts' names fit";
    }
  }
  return destination;
}

PrinterDestination PrinterDestination::Default() {
  return {Kind::kPath, std::string(kDefaultPrinterPath), {}, {}};
}

std::variant<PrinterDestination, std::string> PrinterDestination::Resolved()
    const {
  if (kind != Kind::kDesktop) return *this;
  PrinterDestination resolved;
  if (DefaultQueueExists()) {
    resolved.kind = Kind::kQueue;
    return resolved;
  }
  std::string problem;
  const std::string folder = MadeUserDir("DOCUMENTS", "Documents", problem);
  if (folder.empty()) return "--printer desktop: " + problem;
  resolved.kind = Kind::kPdf;
  resolved.path = folder + "/chirovista-printout.pdf";
  return resolved;
}

std::string PrinterDestination::Describe() const {
  switch (kind) {
    case Kind::kDesktop:
      return "the default print queue, or PDF files in the documents folder";
    case Kind::kCommand:
      return "the command " + Printable(JoinedWords(words), kShownPathBytes);
    case Kind::kQueue:
      return queue.empty() ? "the default print queue"
                           : "the print queue " + Printable(queue, 80);
    case Kind::kPath:
    case Kind::kPdf:
      break;
  }
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return Printable(ec ? path : absolute.string(), kShownPathBytes);
}

std::unique_ptr<PrinterTarget> PrinterDestination::Make(
    const Interrupt* interrupt, Paper paper, PrinterWaits waits) const {
  switch (kind) {
    case Kind::kCommand:
      return std::make_unique<CommandTarget>(words, interrupt, waits);
    case Kind::kQueue:
      return MakeQueueTarget(queue, paper, CHIROVISTA_PDF_FONT, interrupt,
                             waits);
    case Kind::kPdf:
      return MakePdfFileTarget(path, paper, CHIROVISTA_PDF_FONT);
    case Kind::kDesktop: {
      auto resolved = Resolved();
      if (auto* destination = std::get_if<PrinterDestination>(&resolved)) {
        return destination->Make(interrupt, paper, waits);
      }
      return std::make_unique<FileTarget>(path, waits.not_ready_ms, interrupt);
    }
    case Kind::kPath:
      break;
  }
  return std::make_unique<FileTarget>(path, waits.not_ready_ms, interrupt);
}

std::variant<PrinterWaits, std::string> ParsePrinterWaits(
    std::string_view text) {
  constexpr long kLongest = 600'000;
  const auto problem = [] {
    return Concat(kPrinterWaitsVariable,
                  " is NOT_READY_MS,PRINTOUT_MS: two whole numbers of "
                  "milliseconds from 1 to ",
                  std::to_string(kLongest));
  };
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return problem();
  std::array<long, 2> ms{};
  const std::array<std::string_view, 2> parts{text.substr(0, comma),
                                              text.substr(comma + 1)};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part.empty() || part.size() > 6 ||
        !std::all_of(part.begin(), part.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      return problem();
    }
    ms[i] = std::stol(std::string(part));
    if (ms[i] < 1 || ms[i] > kLongest) return problem();
  }
  return PrinterWaits{static_cast<int>(ms[0]), static_cast<int>(ms[1])};
}

}  // namespace chirovista
