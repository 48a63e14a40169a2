// The PDF files' module's entry points (chirovista-pdf.so): the target
// that writes PDF documents with their font, and nothing of the print
// server. The program's own code it calls is the program's, exported by it.
#include <string>

#include "platform/print/pdf_target.h"
#include "platform/printers/print_module.h"

namespace {

chirovista::PrinterTarget* MakePdf(const std::string& path,
                                   chirovista::Paper paper,
                                   const std::string& font) {
  return new chirovista::PdfTarget(path, paper, font);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const chirovista::PdfModuleEntries chirovista_pdf_entries{&MakePdf};
