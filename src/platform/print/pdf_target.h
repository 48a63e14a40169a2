// Printouts as paper: each printout a PDF of its 66-line pages, 6 lines and
// 10 characters to the inch, the text block centred on the sheet, in a
// fixed-pitch font, as real text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/devices/printer.h"
#include "platform/host/fd.h"
#include "platform/print/pdf_document.h"

namespace chirovista {

// A whole printout's bytes as a PDF of its pages, the unfinished last one
// too; empty when there is no page. Throws PrinterError.
std::string PrintoutPdf(std::span<const std::uint8_t> bytes, Paper paper,
                        const std::string& font,
                        const std::string& title = kPrintoutTitle);

class PdfTarget : public PrinterTarget {
 public:
  // `path` ends in .pdf; printouts go to it, then to NAME-2.pdf, NAME-3.pdf
  // and so on, never over an earlier file. `font` is a TrueType file.
  PdfTarget(const std::string& path, Paper paper, std::string font);
  ~PdfTarget() override;
  PdfTarget(const PdfTarget&) = delete;
  PdfTarget& operator=(const PdfTarget&) = delete;

  void Open() override;
  // Each page, once whole, is laid out and added to the file at once: a
  // failure later leaves the pages before it as a valid PDF.
  void Write(std::span<const std::uint8_t> bytes) override;
  Delivery Finish() override;
  void Close() override;

 private:
  // Adds the page being written (and, with `all`, an unfinished last one)
  // to the file; throws PrinterError.
  void Render(bool all);

  std::string base_;  // NAME without .pdf
  // The number a printout's name is first tried with: the one after the
  // last taken, so that a run's printouts find theirs in one step.
  int next_number_ = 1;
  Paper paper_;
  std::string font_;
  std::string path_;  // this printout's file; empty while closed
  Fd file_;
  std::unique_ptr<PdfDocument> document_;  // from the first page on
  SheetSplitter pages_;                    // the page being written
};

}  // namespace chirovista
