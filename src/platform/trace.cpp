// Trace files: PNG pictures, screen texts and the events log.
#include "platform/trace.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/screen_text.h"

namespace chirovista {

void RunTrace::Event(std::string_view line) {
  if (sink_ != nullptr) sink_->Event(line);
}

void RunTrace::Idle(const Display& display) {
  ++idle_count_;
  if (sink_ == nullptr) return;
  sink_->Event("idle " + std::to_string(idle_count_));
  sink_->Screen(idle_count_, display);
}

void RunTrace::End(const Display& display) {
  if (sink_ != nullptr) sink_->Screen(idle_count_ + 1, display);
}

bool DirectoryTrace::Prepare(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    error = ec ? ec.message() : "not a directory";
    return false;
  }
  return true;
}

DirectoryTrace::DirectoryTrace(std::string dir) : dir_(std::move(dir)) {
  events_ = std::fopen((dir_ + "/events.log").c_str(), "w");
}

DirectoryTrace::~DirectoryTrace() {
  if (events_ != nullptr) std::fclose(events_);
}

void DirectoryTrace::Event(std::string_view line) {
  if (events_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), events_);
  std::fputc('\n', events_);
  std::fflush(events_);
}

void DirectoryTrace::Screen(int n, const Display& display) {
  char name[32];
  std::snprintf(name, sizeof name, "/screen-%04d", n);
  const std::string base = dir_ + name;
  WritePng(base + ".png", display);
  if (std::FILE* f = std::fopen((base + ".txt").c_str(), "w")) {
    const std::string text = ScreenText(display);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

void WritePng(const std::string& path, const Display& display) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return;
  }
  png_init_io(png, file);
  // Speed over size: a trace writes one picture per idle point.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, Display::kWidth, Display::kHeight, 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::array<Rgb, 16> shown{};
  for (int c = 0; c < 16; ++c) shown[c] = EgaRgb(display.palette()[c]);
  std::vector<png_byte> row(static_cast<std::size_t>(Display::kWidth) * 3);
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      const Rgb& rgb = shown[display.Pixel(x, y)];
      row[3 * x] = rgb.r;
      row[3 * x + 1] = rgb.g;
      row[3 * x + 2] = rgb.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace chirovista
