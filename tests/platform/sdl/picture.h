// Test tools: the program's picture cut out of a window's pixels, and PNG
// files read and written, for comparing a window with a trace's screen.
#ifndef CHIROVISTA_TESTS_WINDOW_PICTURE_H_
#define CHIROVISTA_TESTS_WINDOW_PICTURE_H_

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// RGB, three bytes a pixel, rows top to bottom.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

// The picture's rectangle in the window: letterboxed at 4:3 or by whole
// pixels, as the program places it (the CHIROVISTA_ASPECT variable says).
inline Image Picture(const Image& window) {
  const bool square = std::getenv("CHIROVISTA_ASPECT") != nullptr &&
                      std::string(std::getenv("CHIROVISTA_ASPECT")) == "square";
  int w = 0, h = 0;
  if (square) {
    const int k = std::max(1, std::min(window.w / 640, window.h / 350));
    w = 640 * k;
    h = 350 * k;
  } else {
    w = std::min(window.w, window.h * 640 / 480);
    h = w * 480 / 640;
  }
  const int x0 = (window.w - w) / 2, y0 = (window.h - h) / 2;
  Image out;
  out.w = 640;
  out.h = 350;
  out.rgb.resize(640 * 350 * 3);
  for (int y = 0; y < 350; ++y) {
    for (int xx = 0; xx < 640; ++xx) {
      const int sx = x0 + static_cast<int>((xx + 0.5) * w / 640);
      const int sy = y0 + static_cast<int>((y + 0.5) * h / 350);
      std::memcpy(
          &out.rgb[(y * 640 + xx) * 3],
          &window.rgb[(static_cast<std::size_t>(sy) * window.w + sx) * 3], 3);
    }
  }
  return out;
}

inline bool ReadPng(const char* path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  image.w = static_cast<int>(png.width);
  image.h = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) !=
         0;
}

inline bool WritePng(const char* path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.w);
  png.height = static_cast<png_uint_32>(image.h);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path, 0, image.rgb.data(), 0, nullptr) !=
         0;
}

// Pixels of two 640 x 350 pictures that are not the same.
inline int CountDiffering(const Image& a, const Image& b) {
  int differing = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size();
       i += 3) {
    differing += std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0;
  }
  return differing;
}

#endif  // CHIROVISTA_TESTS_WINDOW_PICTURE_H_
