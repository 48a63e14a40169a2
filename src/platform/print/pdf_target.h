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
  // Each page, once whole, is laid out and added to the file at once: the
  // file appears with its first page, and is after each page either as it
  // was or with the page, whole (a later failure, or the program's end at
  // any moment, leaves the pages before it as a valid PDF).
  void Write(std::span<const std::uint8_t> bytes) override;
  Delivery Finish() override;
  void Close() override;

 private:
  // A file being made: unnamed, or (where the file system has no unnamed
  // files) under a hidden name of its own in the printout's folder.
  struct PageFile {
    Fd fd;
    std::string name;
  };

  // Adds the page being written (and, with `all`, an unfinished last one)
  // to the file; throws PrinterError.
  void Render(bool all);
  // The file's first page, or a later one's update; throw PrinterError.
  void AddFirstPage(const std::string& update);
  void AddPage(const std::string& update);
  PageFile NewFile() const;
  // "the folder NAME of the PDF printouts", for what is said of it.
  std::string ShownFolder() const;
  static void Discard(PageFile& page);
  static bool LinkAs(const PageFile& page, const std::string& name);
  // Names `page` with the printout's first free name.
  void Publish(PageFile& page);
  // Puts `page` in the place of the printout's file, which must still be
  // the one written.
  void Replace(PageFile& page);
  bool StillOurs() const;
  // The printout's file's first `length` bytes into `to`; an errno or 0.
  int CopyInto(int to, std::size_t length) const;

  std::string base_;    // NAME without .pdf
  std::string folder_;  // where NAME.pdf is
  // The number a printout's name is first tried with: the one after the
  // last taken, so that a run's printouts find theirs in one step.
  int next_number_ = 1;
  Paper paper_;
  std::string font_;
  bool open_ = false;
  std::string path_;  // this printout's file; empty before its first page
  Fd file_;           // that file
  PageFile next_;     // the file the first page goes to
  std::unique_ptr<PdfDocument> document_;  // from the first page on
  SheetSplitter pages_;                    // the page being written
};

}  // namespace chirovista
