// Trace files: PNG pictures, screen texts and the events log.
#include "platform/host/trace_files.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/devices/message.h"
#include "platform/ega/screen_text.h"
#include "platform/host/fd.h"

namespace chirovista {
namespace {

constexpr std::string_view kEventsName = "events.log";

// A new file for writing, never an existing one or one behind a link.
std::FILE* CreateNew(const std::string& path, int& err) {
  Fd fd(::open(path.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) {
    err = errno;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd.get(), "wb");
  if (file == nullptr) {
    err = errno;
    return nullptr;
  }
  fd.release();  // the stream owns it now
  return file;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

}  // namespace

std::string ScreenFileBase(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  if (digits.size() > 4) {
    digits.insert(digits.begin(), static_cast<char>('a' + digits.size() - 5));
  }
  return "screen-" + digits;
}

bool IsTraceFileName(std::string_view name) {
  if (name == kEventsName) return true;
  constexpr std::string_view kPrefix = "screen-";
  if (name.size() < kPrefix.size() + 4 + 4 ||
      name.substr(0, kPrefix.size()) != kPrefix) {
    return false;
  }
  const std::string_view extension = name.substr(name.size() - 4);
  if (extension != ".png" && extension != ".txt") return false;
  std::string_view number =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - 4);
  std::size_t length = 4;
  if (number.front() >= 'a' && number.front() <= 'z') {
    length = static_cast<std::size_t>(number.front() - 'a') + 5;
    number.remove_prefix(1);
  }
  return number.size() == length && AllDigits(number);
}

bool DirectoryTrace::Prepare(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    error = "cannot create the trace directory " +
            Printable(dir, kShownPathBytes) + ": " +
            (ec ? ec.message() : "it is not a directory");
    return false;
  }
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTraceFileName(name)) continue;
    if (::unlink(it->path().c_str()) != 0) {
      error = "cannot remove the earlier trace file " +
              Printable(it->path().string(), kShownPathBytes) + ": " +
              std::strerror(errno);
      return false;
    }
  }
  if (ec) {
    error = "cannot read the trace directory " +
            Printable(dir, kShownPathBytes) + ": " + ec.message();
    return false;
  }
  // Does it take a file? The events log is the first the run writes.
  const std::string probe = dir + "/" + std::string(kEventsName);
  int err = 0;
  std::FILE* file = CreateNew(probe, err);
  if (file == nullptr || std::fputc('\n', file) == EOF ||
      std::fflush(file) != 0) {
    if (file != nullptr) err = errno;
    error = "cannot write files into the trace directory " +
            Printable(dir, kShownPathBytes) + ": " + std::strerror(err);
    if (file != nullptr) std::fclose(file);
    ::unlink(probe.c_str());
    return false;
  }
  std::fclose(file);
  ::unlink(probe.c_str());
  return true;
}

DirectoryTrace::DirectoryTrace(std::string dir) : dir_(std::move(dir)) {
  const std::string path = dir_ + "/" + std::string(kEventsName);
  int err = 0;
  events_ = CreateNew(path, err);
  if (events_ == nullptr) Fail(path, err);
}

DirectoryTrace::~DirectoryTrace() {
  if (events_ != nullptr) std::fclose(events_);
}

void DirectoryTrace::Fail(const std::string& path, int err) {
  if (failed_) return;
  failed_ = true;
  SayOnStderr("the trace stops: cannot write " +
              Printable(path, kShownPathBytes) + ": " + std::strerror(err));
  if (events_ != nullptr) std::fclose(events_);
  events_ = nullptr;
}

void DirectoryTrace::Event(std::string_view line) {
  if (failed_) return;
  if (std::fwrite(line.data(), 1, line.size(), events_) != line.size() ||
      std::fputc('\n', events_) == EOF || std::fflush(events_) != 0) {
    Fail(dir_ + "/" + std::string(kEventsName), errno);
  }
}

void DirectoryTrace::Screen(int n, const Display& display) {
  if (failed_) return;
  const std::string base = dir_ + "/" + ScreenFileBase(n);
  for (const bool picture : {true, false}) {
    const std::string path = base + (picture ? ".png" : ".txt");
    int err = 0;
    std::FILE* file = CreateNew(path, err);
    if (file == nullptr) {
      Fail(path, err);
      return;
    }
    bool written = false;
    errno = 0;
    if (picture) {
      written = WritePng(file, display);
    } else {
      const std::string text = ScreenText(display);
      written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    }
    written = std::fflush(file) == 0 && written;
    err = errno != 0 ? errno : EIO;
    written = std::fclose(file) == 0 && written;
    if (!written) {
      ::unlink(path.c_str());  // no half-written file is left
      Fail(path, err);
      return;
    }
  }
}

namespace {

constexpr std::size_t kPackedRow = Display::kWidth / 2;  // two pixels a byte

// libpng reports an error by a long jump back to its setjmp: nothing here
// has a destructor for the jump to skip.
bool WritePackedPng(std::FILE* file, const png_byte* rows,
                    const png_color* palette) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, Display::kWidth, Display::kHeight, 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  // Speed over size: a trace writes one picture per idle point, and the
  // screen's runs of one colour need no filter to pack well.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < Display::kHeight; ++y) {
    png_write_row(png, rows + static_cast<std::size_t>(y) * kPackedRow);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(std::FILE* file, const Display& display) {
  // A picture of colour numbers: a palette of the 16 shown colours and
  // four bits a pixel, packed straight from the framebuffer.
  std::array<png_color, 16> palette{};
  for (std::size_t c = 0; c < palette.size(); ++c) {
    const Rgb colour = EgaRgb(display.palette()[c]);
    palette[c] = {colour.r, colour.g, colour.b};
  }
  const std::uint8_t* pixel = display.pixels().data();
  std::vector<png_byte> rows(kPackedRow * Display::kHeight);
  for (png_byte& packed : rows) {
    packed = static_cast<png_byte>((pixel[0] & 15U) << 4U | (pixel[1] & 15U));
    pixel += 2;
  }
  return WritePackedPng(file, rows.data(), palette.data());
}

}  // namespace chirovista
