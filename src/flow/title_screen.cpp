#include "flow/title_screen.h"

#include "flow/title_banner.h"
#include "platform/cp437.h"

namespace chirovista {
namespace {

constexpr int kFrameColour = 2;
constexpr int kTextColour = 14;

std::string Edge(char left, char fill, int width, char right) {
  return left + std::string(static_cast<std::size_t>(width), fill) + right;
}

void Put(Platform& platform, int row, int col, const std::string& text) {
  platform.MoveCursor(row, col);
  platform.PutLine(text);
}

}  // namespace

std::string BannerRow(std::string_view word, int row) {
  std::string utf8;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i > 0) utf8 += ' ';
    for (const BannerLetter& letter : kBannerLetters) {
      if (letter.letter == word[i])
        utf8 += letter.rows[static_cast<std::size_t>(row)];
    }
  }
  return Utf8ToCp437(utf8);
}

void ShowTitleScreen(Platform& platform) {
  platform.SetColors(kFrameColour);
  Put(platform, 6, 20, Edge('\xC9', '\xCD', 40, '\xBB'));
  for (int row = 7; row <= 18; ++row) {
    Put(platform, row, 20, Edge('\xBA', ' ', 40, '\xBA'));
  }
  Put(platform, 17, 20, Edge('\xCC', '\xCD', 40, '\xB9'));
  Put(platform, 19, 20, Edge('\xC8', '\xCD', 40, '\xBC'));

  platform.SetColors(kTextColour);
  for (int row = 0; row < 3; ++row) {
    Put(platform, 8 + row, 29, BannerRow(kBannerFirstWord, row));
  }
  for (int row = 0; row < 3; ++row) {
    Put(platform, 12 + row, 23, BannerRow(kBannerSecondWord, row));
  }
  Put(platform, 16, 35, "AN ANALYSIS");

  platform.SetColors(kFrameColour);
  Put(platform, 21, 9, Edge('\xC9', '\xCD', 61, '\xBB'));
  Put(platform, 22, 9,
      "\xBA" + std::string(18, ' ') + "SCREEN AND PRINTER VERSION" +
          std::string(17, ' ') + "\xBA");
  Put(platform, 23, 9, Edge('\xC8', '\xCD', 61, '\xBC'));

  platform.SetColors(kTextColour);
  Put(platform, 22, 10, "[V 1.0B]");
  Put(platform, 22, 66, "[EGA]");

  // From row 2, column 3: outside both boxes, whose green strokes stop it.
  platform.FloodFill(20, 20, 9, kFrameColour);
}

}  // namespace chirovista
