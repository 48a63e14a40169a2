// PDF printouts through cairo's PDF surface, with the font through FreeType.
#include "platform/host/pdf_target.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "platform/devices/message.h"
#include "platform/ega/cp437.h"
#include "platform/host/fd.h"

namespace chirovista {
namespace {

constexpr int kLinesPerPage = kSheetLines;
constexpr double kPointsPerInch = 72.0;
constexpr double kLinePitch = kPointsPerInch / 6;   // 6 lines to the inch
constexpr double kCharPitch = kPointsPerInch / 10;  // 10 characters to the inch
constexpr double kBlockWidth = 80 * kCharPitch;     // 8 inches
constexpr double kBlockHeight = kLinesPerPage * kLinePitch;  // 11 inches

struct Sheet {
  double w, h;
};
Sheet SheetOf(Paper paper) {
  return paper == Paper::kA4 ? Sheet{595.2756, 841.8898} : Sheet{612, 792};
}

// The lines of a printout's bytes: CR LF ends a line.
std::vector<std::string> Lines(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
      lines.emplace_back();
      ++i;
      continue;
    }
    AppendUtf8(lines.back(), kCp437ToUnicode[bytes[i]]);
  }
  return lines;
}

// Writes to a descriptor for cairo, keeping the first error. Cairo hands
// over a PDF in pieces of a few bytes to a few kilobytes: they are gathered
// into writes of 64 KiB.
struct Sink {
  static constexpr std::size_t kBuffer = std::size_t{64} * 1024;
  Fd fd;
  int err = 0;
  std::vector<unsigned char> pending;

  static cairo_status_t Write(void* self, const unsigned char* data,
                              unsigned int length) {
    auto* sink = static_cast<Sink*>(self);
    sink->pending.insert(sink->pending.end(), data, data + length);
    if (sink->pending.size() < kBuffer) return CAIRO_STATUS_SUCCESS;
    return sink->Flush() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }

  bool Flush() {
    const unsigned char* data = pending.data();
    std::size_t length = pending.size();
    while (length > 0 && err == 0) {
      const ssize_t n = ::write(fd.get(), data, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 ? errno : ENOSPC;
        break;
      }
      data += n;
      length -= static_cast<std::size_t>(n);
    }
    pending.clear();
    return err == 0;
  }
};

// One line at its baseline, each run of text that follows two or more
// blanks (or starts the line) at its own column.
void DrawLine(cairo_t* cr, const std::string& line, double left,
              double baseline) {
  std::size_t column = 0;  // in characters, not bytes
  std::size_t run_start = std::string::npos;
  std::size_t run_column = 0;
  std::size_t blanks = 0;
  std::string run;
  auto flush = [&] {
    if (run_start == std::string::npos) return;
    cairo_move_to(cr, left + static_cast<double>(run_column) * kCharPitch,
                  baseline);
    cairo_show_text(cr, run.c_str());
    run.clear();
    run_start = std::string::npos;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0) == 0x80) {  // the rest of a UTF-8 character
      run += line[i];
      continue;
    }
    if (byte == ' ') {
      ++blanks;
    } else {
      if (blanks >= 2 || run_start == std::string::npos) {
        flush();
        run_start = i;
        run_column = column;
      } else if (blanks == 1) {
        run += ' ';
      }
      blanks = 0;
      run += line[i];
    }
    ++column;
  }
  flush();
}

// The printouts' font, loaded once and kept for the life of the program:
// cairo may hold on to a face after the last surface that used it.
struct PdfFont {
  cairo_font_face_t* face = nullptr;
  double size = 0;     // points, for one character a tenth of an inch wide
  double ascent = 0;   // points above the baseline
  double descent = 0;  // points below it
};

const PdfFont* LoadFont(const std::string& path) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
      FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE) != 0) {
    FT_Done_FreeType(library);
    return nullptr;
  }
  auto* loaded = new PdfFont;
  const double em = face->units_per_EM;
  loaded->size = kCharPitch * em / static_cast<double>(face->glyph->advance.x);
  loaded->ascent = loaded->size * face->ascender / em;
  loaded->descent = -loaded->size * face->descender / em;
  loaded->face = cairo_ft_font_face_create_for_ft_face(face, 0);
  return loaded;
}

// Each font file is loaded once; one that cannot be loaded is tried again
// next time, as it may have been installed since.
const PdfFont* FontOf(const std::string& path) {
  static std::mutex guard;
  // Never destroyed, as the fonts in it are not.
  static auto* const fonts =
      new std::map<std::string, const PdfFont*, std::less<>>;
  const std::lock_guard lock(guard);
  if (const auto it = fonts->find(path); it != fonts->end()) return it->second;
  const PdfFont* font = LoadFont(path);
  if (font != nullptr) fonts->emplace(path, font);
  return font;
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
    const Fd taken(::open(name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0644));
    if (taken) {
      path_ = name;
      next_number_ = n + 1;
      break;
    }
    if (errno != EEXIST) throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
  }
  bytes_.clear();
  line_ends_ = 0;
  pages_rendered_ = 0;
}

void PdfTarget::Write(std::span<const std::uint8_t> bytes) {
  if (path_.empty()) throw PrinterError{PrinterErrorKind::kUnavailable, 0};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool line_end =
        bytes[i] == 10 && !bytes_.empty() && bytes_.back() == 13;
    bytes_.push_back(bytes[i]);
    if (line_end && ++line_ends_ % kLinesPerPage == 0) {
      try {
        Render(false);
      } catch (PrinterError& error) {
        error.bytes_sent = static_cast<std::int64_t>(i);
        throw;
      }
    }
  }
}

namespace {

// The pages of a printout: every 66 line ends, and with `all` an
// unfinished last one too.
int PdfPageCount(std::span<const std::uint8_t> bytes, bool all) {
  int line_ends = 0;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i] == 10 && bytes[i - 1] == 13) ++line_ends;
  }
  int pages = line_ends / kLinesPerPage;
  const bool unfinished =
      line_ends % kLinesPerPage != 0 ||
      (!bytes.empty() && !(bytes.size() >= 2 && bytes.back() == 10 &&
                           bytes[bytes.size() - 2] == 13));
  if (all && unfinished) ++pages;
  return pages;
}

// Lays out the first `pages` pages of a printout on `paper` and hands the
// PDF file, of `title`, to `write`; a missing font is
// CAIRO_STATUS_FILE_NOT_FOUND.
cairo_status_t WritePdfPages(std::span<const std::uint8_t> bytes, int pages,
                             Paper paper, const std::string& font_path,
                             const char* title, cairo_write_func_t write,
                             void* closure) {
  const PdfFont* font = FontOf(font_path);
  if (font == nullptr) return CAIRO_STATUS_FILE_NOT_FOUND;
  const std::vector<std::string> lines = Lines(bytes);
  const double size = font->size;
  const Sheet sheet = SheetOf(paper);
  const double left = (sheet.w - kBlockWidth) / 2;
  const double top = (sheet.h - kBlockHeight) / 2;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(write, closure, sheet.w, sheet.h);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                 "chirovista");
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, font->face);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (int page = 0; page < pages; ++page) {
    for (int row = 0; row < kLinesPerPage; ++row) {
      const std::size_t index = static_cast<std::size_t>(page) * kLinesPerPage +
                                static_cast<std::size_t>(row);
      if (index >= lines.size()) break;
      if (lines[index].empty()) continue;
      // Each line's baseline centred in its sixth of an inch.
      const double baseline = top + row * kLinePitch +
                              (kLinePitch + font->ascent - font->descent) / 2;
      // Runs of blanks as positions, not as characters: text extractors
      // place words by their marks, and would close up a wider gap.
      DrawLine(cr, lines[index], left, baseline);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

// A new file of a name of its own beside `path` (".NAME.XXXXXX"), never one
// that is there already: nothing planted there, a FIFO say, is opened.
Fd CreateBeside(const std::string& path, std::string& made) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(std::random_device{}());
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    made = Concat(folder, ".", name, ".", suffix);
    Fd fd(::open(
        made.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
        0644));
    if (fd || errno != EEXIST) return fd;
  }
  return Fd();
}

}  // namespace

int PdfTarget::WritePages(int pages, Fd fd) const {
  Sink sink;
  sink.fd = std::move(fd);
  const cairo_status_t status = WritePdfPages(
      bytes_, pages, paper_, font_, kPrintoutTitle, &Sink::Write, &sink);
  if (status == CAIRO_STATUS_FILE_NOT_FOUND) return kNoFont;
  const bool written =
      status == CAIRO_STATUS_SUCCESS && sink.Flush() && sink.err == 0;
  const int err = sink.err != 0 ? sink.err : EIO;
  if (!sink.fd.Close() && written) return errno;
  return written ? 0 : err;
}

int PdfTarget::Rewrite(int pages) const {
  Fd own(::open(path_.c_str(),
                O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!own) return errno;
  struct stat info {};
  if (::fstat(own.get(), &info) != 0 || !S_ISREG(info.st_mode)) return EINVAL;
  if (pages == 0) return own.Close() ? 0 : errno;
  return WritePages(pages, std::move(own));
}

void PdfTarget::Render(bool all) {
  const int pages = PdfPageCount(bytes_, all);
  // As many pages as the file holds: nothing came after them (a byte past
  // the last line end would start another), so the file is this printout.
  if (pages == 0 || pages == pages_rendered_) return;

  // Into a new file beside the printout, then over it: the printout file is
  // always a whole PDF.
  std::string part;
  Fd beside = CreateBeside(path_, part);
  if (!beside) throw PrinterError{PrinterErrorKindOfErrno(errno), 0};
  int err = WritePages(pages, std::move(beside));
  if (err == 0 && ::rename(part.c_str(), path_.c_str()) == 0) {
    pages_rendered_ = pages;
    return;
  }
  if (err == 0) err = errno;
  ::unlink(part.c_str());
  if (err == kNoFont) throw PrinterError{PrinterErrorKind::kOther, 0};
  // A disk without room for both files: the printout's own file is written
  // over, which needs no more room than the new pages. Should that fail as
  // well, the pages before go back in: they fit, as they were there.
  if (err == ENOSPC || err == EDQUOT) {
    if (const int in_place = Rewrite(pages); in_place == 0) {
      pages_rendered_ = pages;
      return;
    }
    Rewrite(pages_rendered_);
  }
  throw PrinterError{PrinterErrorKindOfErrno(err), 0};
}

std::string PrintoutPdf(std::span<const std::uint8_t> bytes, Paper paper,
                        const std::string& font, const std::string& title) {
  std::string pdf;
  const auto append = [](void* closure, const unsigned char* data,
                         unsigned int length) {
    static_cast<std::string*>(closure)->append(
        reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  const int pages = PdfPageCount(bytes, true);
  if (pages == 0) return pdf;
  if (WritePdfPages(bytes, pages, paper, font, title.c_str(), append, &pdf) !=
      CAIRO_STATUS_SUCCESS) {
    throw PrinterError{PrinterErrorKind::kOther, 0};
  }
  return pdf;
}

Delivery PdfTarget::Finish() {
  if (path_.empty()) return {};
  Delivery delivery;
  try {
    Render(true);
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
  if (!path_.empty() && pages_rendered_ == 0) ::unlink(path_.c_str());
  path_.clear();
  bytes_.clear();
}

}  // namespace chirovista
