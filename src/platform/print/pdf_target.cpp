// PDF printouts: the printout's lines laid out page by page into a PDF of
// our own making (PdfDocument), the font's metrics and glyphs through
// FreeType.
#include "platform/print/pdf_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/host/fd.h"
#include "platform/host/waits.h"
#include "platform/print/pdf_font.h"

namespace chirovista {
namespace {

// A sheet's size in points.
struct SheetSize {
  double w, h;
};
SheetSize SizeOf(Paper paper) {
  return paper == Paper::kA4 ? SheetSize{595.2756, 841.8898}
                             : SheetSize{612, 792};
}

}  // namespace

PdfTarget::PdfTarget(const std::string& path, Paper paper, std::string font)
    : base_(path.substr(0, path.size() - 4)),
      paper_(paper),
      font_(std::move(font)) {}

PdfTarget::~PdfTarget() { Close(); }

void PdfTarget::Open() {
  if (!path_.empty()) return;
  // The first free name, taken at once so that no other run takes it too.
  for (int n = next_number_;; ++n) {
    const std::string name =
        base_ + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
    // Appending: after a write cut back, the next starts at the end again.
    Fd taken(::open(
        name.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (taken) {
      path_ = name;
      file_ = std::move(taken);
      next_number_ = n + 1;
      break;
    }
    if (errno != EEXIST) throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
  }
  document_.reset();
  pages_.Clear();
}

void PdfTarget::Write(std::span<const std::uint8_t> bytes) {
  if (path_.empty()) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!pages_.Take(bytes[i])) continue;
    try {
      Render(false);
    } catch (PrinterError& error) {
      error.bytes_sent = static_cast<std::int64_t>(i);
      throw;
    }
  }
}

void PdfTarget::Render(bool all) {
  if (all && !pages_.Finish()) return;  // nothing since the last whole page
  const PdfFontFile* font = PdfFontAt(font_);
  if (font == nullptr) throw PrinterError{PrinterErrorKind::kOther, 0};
  if (document_ == nullptr) {
    const SheetSize sheet = SizeOf(paper_);
    document_ =
        std::make_unique<PdfDocument>(*font, sheet.w, sheet.h, kPrintoutTitle);
  }
  // The page is added to a copy: should the file not take it, the file is
  // cut back to the pages before, and so is the document.
  PdfDocument next = *document_;
  const std::string update = next.Add({pages_.sheet()});
  const Written written = WriteAll(
      file_.get(),
      {reinterpret_cast<const std::uint8_t*>(update.data()), update.size()}, -1,
      nullptr);
  if (!written.whole()) {
    const int err = written.error;
    // Nothing more goes to a file that could not be cut back.
    const auto before = static_cast<off_t>(document_->length());
    if (::ftruncate(file_.get(), before) != 0) file_.reset();
    throw PrinterError{PrinterErrorKindOfErrno(err), 0};
  }
  *document_ = std::move(next);
  pages_.Clear();
}

std::string PrintoutPdf(std::span<const std::uint8_t> bytes, Paper paper,
                        const std::string& font, const std::string& title) {
  const std::vector<Sheet> pages = SplitSheets(bytes.data(), bytes.size());
  if (pages.empty()) return {};
  const PdfFontFile* loaded = PdfFontAt(font);
  if (loaded == nullptr) throw PrinterError{PrinterErrorKind::kOther, 0};
  const SheetSize sheet = SizeOf(paper);
  PdfDocument document(*loaded, sheet.w, sheet.h, title);
  return document.Add(pages);
}

Delivery PdfTarget::Finish() {
  if (path_.empty()) return {};
  Delivery delivery;
  try {
    Render(true);
    if (!file_.Close()) throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
  } catch (const PrinterError& error) {
    delivery = {Delivery::Outcome::kFailed,
                std::string(PrinterErrorMessage(error.kind)),
                {}};
  }
  if (delivery.outcome == Delivery::Outcome::kDelivered) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path_, ec);
    delivery.where = ec ? path_ : absolute.string();
  }
  Close();
  return delivery;
}

void PdfTarget::Close() {
  // A printout that never got a page leaves no file behind.
  if (!path_.empty() && (document_ == nullptr || document_->pages() == 0)) {
    ::unlink(path_.c_str());
  }
  file_.reset();
  path_.clear();
  document_.reset();
  pages_.Clear();
}

}  // namespace chirovista
