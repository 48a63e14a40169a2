#include "help_pages.h"

#include <string>

#include "help_texts.h"
#include "platform/devices/keys.h"
#include "reading/endings.h"
#include "screen/placement.h"

namespace chirovista {
namespace {

void PreparePage(Platform& platform) {
  platform.SetColors(4, 1);
  platform.ClearScreen();
  const std::string rule(80, '\xCD');
  PutLineAt(platform, 2, 1, rule);
  PutLineAt(platform, 22, 1, rule);
  platform.SetColors(2);
  platform.MoveCursor(24, 31);
  platform.PutText("<ENTER> TO CONTINUE");  // no line end: nothing scrolls
}

void WaitForEnter(Platform& platform) {
  for (;;) {
    const std::string key = platform.WaitKey();
    if (key == std::string(1, kEnter)) return;
    if (key == std::string(1, kEsc)) {
      platform.SetColors(14, 1);
      platform.ClearScreen();
      platform.MoveCursor(1, 1);
      EndProgram();
    }
  }
}

}  // namespace

void ShowHelpPages(Platform& platform) {
  for (const auto& page : kHelpPages) {
    PreparePage(platform);
    for (const PageText& text : page) {
      platform.SetColors(text.colour);
      platform.MoveCursor(text.row, text.col);
      if (text.repeat > 1) {
        platform.PutLine(
            std::string(static_cast<std::size_t>(text.repeat), text.text[0]));
      } else {
        platform.PutLine(text.text);
      }
    }
    WaitForEnter(platform);
  }
}

}  // namespace chirovista
