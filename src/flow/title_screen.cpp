#include "title_screen.h"

#include "platform/ega/cp437.h"
#include "screen/placement.h"
#include "title_banner.h"

namespace chirovista {
namespace {

constexpr int kFrameColour = 2;
constexpr int kTextColour = 14;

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
  PutLineAt(platform, 6, 20, FrameRow('\xC9', '\xCD', 40, '\xBB'));
  for (int row = 7; row <= 18; ++row) {
    PutLineAt(platform, row, 20, FrameRow('\xBA', ' ', 40, '\xBA'));
  }
  PutLineAt(platform, 17, 20, FrameRow('\xCC', '\xCD', 40, '\xB9'));
  PutLineAt(platform, 19, 20, FrameRow('\xC8', '\xCD', 40, '\xBC'));

  platform.SetColors(kTextColour);
  for (int row = 0; row < 3; ++row) {
    PutLineAt(platform, 8 + row, 29, BannerRow(kBannerFirstWord, row));
  }
  for (int row = 0; row < 3; ++row) {
    PutLineAt(platform, 12 + row, 23, BannerRow(kBannerSecondWord, row));
  }
  PutLineAt(platform, 16, 35, "AN ANALYSIS");

  platform.SetColors(kFrameColour);
  PutLineAt(platform, 21, 9, FrameRow('\xC9', '\xCD', 61, '\xBB'));
  PutLineAt(platform, 22, 9,
            "\xBA" + std::string(18, ' ') + "SCREEN AND PRINTER VERSION" +
                std::string(17, ' ') + "\xBA");
  PutLineAt(platform, 23, 9, FrameRow('\xC8', '\xCD', 61, '\xBC'));

  platform.SetColors(kTextColour);
  PutLineAt(platform, 22, 10, "[V 1.0B]");
  PutLineAt(platform, 22, 66, "[EGA]");

  // From row 2, column 3: outside both boxes, whose green strokes stop it.
  platform.FloodFill(20, 20, 9, kFrameColour);
}

}  // namespace chirovista
