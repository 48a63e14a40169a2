// Build-time tool: draws the program's own hand, with its palm lines, and
// writes it as a square PNG icon. Usage: icon_gen OUTPUT.png SIZE [maskable]
// A maskable icon keeps the hand inside the middle four fifths, which every
// mask a launcher cuts leaves whole, on the panel's blue to the edges.
#include <png.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "picture/hand_picture.h"
#include "picture/palm_figures.h"
#include "platform/devices/platform.h"
#include "platform/headless/headless_backend.h"
#include "platform/printers/printer_targets.h"
#include "reading/palm_reading.h"

int main(int argc, char** argv) {
  using namespace chirovista;
  if (argc != 3 && argc != 4) return 2;
  const int size = std::atoi(argv[2]);
  const bool maskable = argc == 4 && std::string_view(argv[3]) == "maskable";
  const int hand = maskable ? size * 4 / 5 : size;  // the hand's square
  const int margin = (size - hand) / 2;
  HeadlessBackend backend;
  MemoryTarget printer;
  Platform platform(backend, printer, {});
  platform.SetGraphicsMode();
  PrepareHandPanel(platform);
  for (const PalmLine line : kReadingOrder) {
    HighlightLine(platform, line);
    RestoreLine(platform, line);
  }
  HighlightLine(platform, PalmLine::kLife);  // one line in green
  // The square of the panel around the hand, x 0..349.
  const Display& display = platform.display();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(size) * size * 3);
  const Rgb panel = display.PixelRgb(8, 8);  // inside the panel's frame
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = panel.r;
    rgb[i + 1] = panel.g;
    rgb[i + 2] = panel.b;
  }
  // Each icon pixel shows the strongest line of its block, so that the thin
  // lines survive the shrinking: green over white over the panel's blue.
  auto rank = [](int colour) {
    return colour == 2 ? 3 : colour == 15 ? 2 : colour == 14 ? 1 : 0;
  };
  for (int y = 0; y < hand; ++y) {
    for (int x = 0; x < hand; ++x) {
      int best_x = x * 350 / hand, best_y = y * 350 / hand;
      for (int sy = y * 350 / hand; sy < (y + 1) * 350 / hand; ++sy) {
        for (int sx = x * 350 / hand; sx < (x + 1) * 350 / hand; ++sx) {
          if (rank(display.Pixel(sx, sy)) >
              rank(display.Pixel(best_x, best_y))) {
            best_x = sx;
            best_y = sy;
          }
        }
      }
      const Rgb c = display.PixelRgb(best_x, best_y);
      unsigned char* out =
          &rgb[(static_cast<std::size_t>(y + margin) * size + x + margin) * 3];
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, argv[1], 0, rgb.data(), 0, nullptr) !=
                 0
             ? 0
             : 1;
}
