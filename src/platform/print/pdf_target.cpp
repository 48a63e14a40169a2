// PDF printouts: the printout's lines laid out page by page into a PDF of
// our own making (PdfDocument), the font's metrics and glyphs through
// FreeType.
#include "platform/print/pdf_target.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string_view>

#include "platform/devices/message.h"
#include "platform/host/fd.h"
#include "platform/host/waits.h"
#include "platform/print/pdf_font.h"
#include "platform/printers/printer_targets.h"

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden copy's name says whose it is: `.chirovista-PID-RANDOM` (with
// `.pdf` when it is a page's copy), so that a later run can tell a copy a
// killed run left behind from one a running run is using.
std::string HiddenPrefix() {
  return "/.chirovista-" + std::to_string(::getpid()) + "-";
}

// The process a hidden copy's name gives, or 0 for a name of another form.
pid_t OwnerOf(std::string_view name) {
  constexpr std::string_view kStart = ".chirovista-";
  if (!name.starts_with(kStart)) return 0;
  name.remove_prefix(kStart.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
  pid_t pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  std::string_view rest = name.substr(dash + 1);
  if (rest.ends_with(".pdf")) rest.remove_suffix(4);
  if (rest.size() < 6 || rest.size() > 10) return 0;
  for (const char c : rest) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9'))) {
      return 0;
    }
  }
  return pid;
}

// Removes from `folder` the hidden copies of runs that no longer live; a
// copy of a live process, or of one this run cannot ask about, stays.
void RemoveCopiesLeftBehind(const std::string& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = OwnerOf(name);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == -1 && errno == ESRCH) {
      ::unlink(it->path().c_str());
    }
  }
}

}  // namespace

PdfTarget::PdfTarget(const std::string& path, Paper paper, std::string font)
    : base_(path.substr(0, path.size() - 4)),
      folder_(FolderOf(path)),
      paper_(paper),
      font_(std::move(font)) {}

PdfTarget::~PdfTarget() { Close(); }

void PdfTarget::Open() {
  if (open_) return;
  RemoveCopiesLeftBehind(folder_);
  // The first page's file, unnamed until the page is in it: a printout
  // cut short before it leaves nothing behind. Made now, so that a folder
  // that takes no file is a printer that is not ready.
  next_ = NewFile();
  open_ = true;
  document_.reset();
  pages_.Clear();
}

std::string PdfTarget::ShownFolder() const {
  return Concat("the folder ",
                Printable(folder_.empty() ? "." : folder_, kShownPathBytes),
                " of the PDF printouts");
}

PdfTarget::PageFile PdfTarget::NewFile() const {
  PageFile page;
  page.fd.reset(::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));
  if (page.fd) return page;
  // A file system without unnamed files: a hidden one of our own.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    const int err = errno;
    SayNotTaken(ShownFolder(), err);
    throw PrinterError{PrinterErrorKindOfErrno(err), 0};
  }
  std::string name = folder_ + HiddenPrefix() + "XXXXXX";
  page.fd.reset(::mkostemp(name.data(), O_CLOEXEC));
  if (!page.fd) {
    const int err = errno;
    SayNotTaken(ShownFolder(), err);
    throw PrinterError{PrinterErrorKindOfErrno(err), 0};
  }
  ::fchmod(page.fd.get(), 0644);
  page.name = std::move(name);
  return page;
}

void PdfTarget::Discard(PageFile& page) {
  if (!page.name.empty()) ::unlink(page.name.c_str());
  page.name.clear();
  page.fd.reset();
}

bool PdfTarget::LinkAs(const PageFile& page, const std::string& name) {
  if (!page.name.empty()) return ::link(page.name.c_str(), name.c_str()) == 0;
  const std::string self = "/proc/self/fd/" + std::to_string(page.fd.get());
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

void PdfTarget::Publish(PageFile& page) {
  // The first free name, taken by the link itself, so that no other run
  // takes it too and nothing there is ever replaced.
  for (int n = next_number_;; ++n) {
    const std::string name =
        base_ + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
    if (LinkAs(page, name)) {
      path_ = name;
      next_number_ = n + 1;
      break;
    }
    if (errno != EEXIST) throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
  }
  if (!page.name.empty()) ::unlink(page.name.c_str());
  page.name.clear();
}

bool PdfTarget::StillOurs() const {
  struct stat held {};
  struct stat named {};
  return ::fstat(file_.get(), &held) == 0 &&
         ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

void PdfTarget::Replace(PageFile& page) {
  if (!StillOurs()) throw PrinterError{PrinterErrorKind::kOther, 0};
  if (page.name.empty()) {
    // A name of its own first, as a rename needs one: the moment it has one
    // is the only one in which the program's end would leave it there.
    std::random_device random;
    for (int tries = 0; page.name.empty(); ++tries) {
      std::string name = folder_ + HiddenPrefix();
      for (int i = 0; i < 10; ++i) {
        name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
      }
      name += ".pdf";
      if (LinkAs(page, name)) {
        page.name = std::move(name);
      } else if (errno != EEXIST || tries == 100) {
        throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
      }
    }
  }
  if (::rename(page.name.c_str(), path_.c_str()) != 0) {
    throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
  }
  page.name.clear();
}

int PdfTarget::CopyInto(int to, std::size_t length) const {
  if (::ioctl(to, FICLONE, file_.get()) == 0) return 0;
  loff_t from = 0;
  while (static_cast<std::size_t>(from) < length) {
    const ssize_t n =
        ::copy_file_range(file_.get(), &from, to, nullptr,
                          length - static_cast<std::size_t>(from), 0);
    if (n > 0) continue;
    if (n == 0) return EIO;  // the file is shorter than it was written
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS &&
        errno != EOPNOTSUPP) {
      return errno;
    }
    // No copy in the kernel between these: by hand, what is left.
    std::uint8_t buffer[1 << 16];
    while (static_cast<std::size_t>(from) < length) {
      const ssize_t got = ::pread(
          file_.get(), buffer,
          std::min(sizeof buffer, length - static_cast<std::size_t>(from)),
          from);
      if (got <= 0) return got == 0 ? EIO : errno;
      const Written written =
          WriteAll(to, {buffer, static_cast<std::size_t>(got)}, -1, nullptr);
      if (!written.whole()) return written.error;
      from += got;
    }
  }
  return 0;
}

void PdfTarget::Write(std::span<const std::uint8_t> bytes) {
  if (!open_) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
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
  // The page is added to a copy, which stands only once the file holds it.
  PdfDocument next = *document_;
  const std::string update = next.Add({pages_.sheet()});
  if (path_.empty()) {
    AddFirstPage(update);
  } else {
    AddPage(update);
  }
  *document_ = std::move(next);
  pages_.Clear();
}

void PdfTarget::AddFirstPage(const std::string& update) {
  if (!next_.fd) next_ = NewFile();
  const Written written = WriteAll(
      next_.fd.get(),
      {reinterpret_cast<const std::uint8_t*>(update.data()), update.size()}, -1,
      nullptr);
  if (!written.whole()) {
    // Tried again from the start at the next page.
    Discard(next_);
    throw PrinterError{PrinterErrorKindOfErrno(written.error), 0};
  }
  try {
    Publish(next_);
  } catch (const PrinterError&) {
    Discard(next_);
    throw;
  }
  file_ = std::move(next_.fd);
}

void PdfTarget::AddPage(const std::string& update) {
  // The file with this page is made beside it, then takes its name at once:
  // a reader, and a run cut short, find the file before the page or after
  // it, never part of it.
  PageFile page = NewFile();
  const std::size_t before = document_->length();
  int err = CopyInto(page.fd.get(), before);
  if (err == 0) {
    const Written written = WriteAll(
        page.fd.get(),
        {reinterpret_cast<const std::uint8_t*>(update.data()), update.size()},
        -1, nullptr);
    err = written.error;
  }
  if (err == 0) {
    try {
      Replace(page);
    } catch (const PrinterError&) {
      Discard(page);
      throw;
    }
    file_ = std::move(page.fd);
    return;
  }
  Discard(page);
  if (err != ENOSPC && err != EDQUOT) {
    throw PrinterError{PrinterErrorKindOfErrno(err), 0};
  }
  // No room for the file twice: the page is appended where it is, and cut
  // back should it not fit.
  if (!StillOurs()) throw PrinterError{PrinterErrorKind::kOther, 0};
  const auto end = static_cast<off_t>(before);
  const Written written =
      ::lseek(file_.get(), end, SEEK_SET) == end
          ? WriteAll(file_.get(),
                     {reinterpret_cast<const std::uint8_t*>(update.data()),
                      update.size()},
                     -1, nullptr)
          : Written{0, errno, false};
  if (!written.whole()) {
    // Nothing more goes to a file that could not be cut back.
    if (::ftruncate(file_.get(), end) != 0) file_.reset();
    throw PrinterError{PrinterErrorKindOfErrno(written.error), 0};
  }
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
  if (!open_) return {};
  Delivery delivery;
  try {
    Render(true);
    if (path_.empty()) {
      // No page: nothing to deliver, nothing left behind.
    } else if (!file_.Close()) {
      throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
    }
  } catch (const PrinterError& error) {
    delivery = {Delivery::Outcome::kFailed,
                std::string(PrinterErrorMessage(error.kind)),
                {}};
  }
  if (delivery.outcome == Delivery::Outcome::kDelivered && !path_.empty()) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path_, ec);
    // A name may hold any byte but '/' and NUL: shown, not sent to the
    // terminal as it is.
    delivery.where = Printable(ec ? path_ : absolute.string(), kShownPathBytes);
  }
  Close();
  return delivery;
}

void PdfTarget::Close() {
  // A printout that never got a page has no file: its unnamed one goes.
  Discard(next_);
  file_.reset();
  path_.clear();
  open_ = false;
  document_.reset();
  pages_.Clear();
}

}  // namespace chirovista
