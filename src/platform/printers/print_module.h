// The printer targets that need the printing libraries live in modules of
// their own, each loaded the first time a printout needs it: PDF files in
// chirovista-pdf.so (FreeType and zlib), print queues in
// chirovista-print.so (the print server's client too). A run that prints
// nowhere, or only to a file or a command, loads neither; one that prints
// to a PDF file loads nothing of the print server.
#pragma once

#include <memory>
#include <string>

#include "platform/core/paper.h"
#include "platform/devices/interrupt.h"
#include "platform/devices/printer.h"

namespace chirovista {

// What each module gives: its entry points, by these names, taking these
// arguments.
struct PrintModuleEntries {
  PrinterTarget* (*make_queue)(const std::string& queue, Paper paper,
                               const std::string& font,
                               const Interrupt* interrupt, PrinterWaits waits);
  bool (*has_default_queue)();
};
inline constexpr const char* kPrintModuleEntries = "chirovista_print_entries";
inline constexpr const char* kPrintModuleName = "chirovista-print.so";

struct PdfModuleEntries {
  PrinterTarget* (*make_pdf)(const std::string& path, Paper paper,
                             const std::string& font);
};
inline constexpr const char* kPdfModuleEntries = "chirovista_pdf_entries";
inline constexpr const char* kPdfModuleName = "chirovista-pdf.so";

// A print queue's target and a PDF file's, each loading its module at its
// first Open; a module that cannot be loaded makes the printer unavailable,
// said once on stderr.
std::unique_ptr<PrinterTarget> MakeQueueTarget(std::string queue, Paper paper,
                                               std::string font,
                                               const Interrupt* interrupt,
                                               PrinterWaits waits);
std::unique_ptr<PrinterTarget> MakePdfFileTarget(std::string path, Paper paper,
                                                 std::string font);
// Whether the print server names a default queue (the module loaded for
// it); false without the module.
bool DefaultQueueExists();

}  // namespace chirovista
