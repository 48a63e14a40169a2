// Trace files: PNG pictures, screen texts and the events log.
#include "platform/trace.h"

#include <png.h>

#include <array>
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

bool WritePng(const std::string& path, const Display& display) {
  std::array<Rgb, 16> shown{};
  for (std::size_t c = 0; c < shown.size(); ++c) {
    shown[c] = EgaRgb(display.palette()[c]);
  }
  const std::vector<std::uint8_t>& pixels = display.pixels();
  std::vector<png_byte> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Rgb& colour = shown[pixels[i]];
    rgb[3 * i] = colour.r;
    rgb[3 * i + 1] = colour.g;
    rgb[3 * i + 2] = colour.b;
  }
  // The simplified interface keeps libpng's error jumps inside libpng.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = Display::kWidth;
  image.height = Display::kHeight;
  image.format = PNG_FORMAT_RGB;
  // Speed over size: a trace writes one picture per idle point.
  image.flags = PNG_IMAGE_FLAG_FAST;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0,
                              nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace chirovista
