// Where printouts go, as --printer names it: read once into a
// PrinterDestination, which then says where it points (for messages) and makes
// its target.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/paper.h"
#include "platform/devices/interrupt.h"
#include "platform/devices/printer.h"

namespace chirovista {

// The forms a printer target takes, as --help lists them.
inline constexpr std::string_view kPrinterTargetForms =
    "a file or device to append printed bytes to,\n"
    "NAME.pdf for each printout as a PDF of its pages\n"
    "(NAME.pdf, NAME-2.pdf, ...), cups:QUEUE for each\n"
    "as one job of those pages on a print queue\n"
    "(cups: the default queue), |COMMAND ARGS to\n"
    "pipe them to a command run without a shell, or\n"
    "desktop: for the default queue when there is one,\n"
    "else PDFs in the documents folder, as the menu\n"
    "entry prints (default: chirovista-printout.txt)";

inline constexpr std::string_view kDefaultPrinterPath =
    "chirovista-printout.txt";

// For tests: "NOT_READY_MS,PRINTOUT_MS" shortens the printer's waits.
inline constexpr const char* kPrinterWaitsVariable =
    "CHIROVISTA_TEST_PRINTER_WAITS";
// The waits that variable's value names, or the one-line problem with it.
std::variant<PrinterWaits, std::string> ParsePrinterWaits(
    std::string_view text);

struct PrinterDestination {
  enum class Kind {
    kPath,     // a file or device, appended to
    kPdf,      // NAME.pdf: a PDF file a printout
    kQueue,    // cups:QUEUE, cups: for the default queue
    kCommand,  // |COMMAND ARGS, run without a shell
    kDesktop,  // desktop: the default queue, else PDFs in the documents
  };

  // What a --printer value names, or the one-line problem with it.
  static std::variant<PrinterDestination, std::string> Parse(
      std::string_view target);
  // The file chirovista-printout.txt in the current directory.
  static PrinterDestination Default();

  // What desktop: comes to on this machine now: the default print queue
  // when the print server has one, else chirovista-printout.pdf (and -2,
  // -3, ...) in the user's documents folder, which is made if missing;
  // the others as they are. The one-line problem when the folder cannot
  // be made.
  std::variant<PrinterDestination, std::string> Resolved() const;

  // As the line after each printout names it: the absolute path, "the
  // print queue Q", "the default print queue", "the command C ARGS".
  std::string Describe() const;
  // The target; waits end early when `interrupt` (may be null) is raised.
  std::unique_ptr<PrinterTarget> Make(const Interrupt* interrupt = nullptr,
                                      Paper paper = Paper::kLetter,
                                      PrinterWaits waits = {}) const;

  Kind kind = Kind::kPath;
  std::string path;                // kPath and kPdf, as given
  std::string queue;               // kQueue; empty for the default queue
  std::vector<std::string> words;  // kCommand: the command and its arguments
};

}  // namespace chirovista
