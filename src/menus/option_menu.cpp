// The option menu's drawing and key loop.
#include "menus/option_menu.h"

#include <string>

#include "platform/devices/keys.h"
#include "reading/endings.h"
#include "screen/placement.h"

namespace chirovista {
namespace {

constexpr int kMenuCol = 47;
constexpr int kPromptCol = 49;
constexpr int kMenuColour = 14;
constexpr int kTitleColour = 2;
constexpr int kRefusalColour = 4;

std::string Framed(char left, std::string_view inside, char right) {
  std::string line(1, left);
  line += inside;
  line.resize(1 + kBoxInnerWidth, ' ');
  line += right;
  return line;
}

std::string Rule(char left, char fill, char right) {
  return FrameRow(left, fill, kBoxInnerWidth, right);
}

void DrawMenuBox(Platform& platform, const MenuLayout& layout) {
  const std::string empty = Framed('\xBA', "", '\xBA');
  const std::string separator = Rule('\xC7', '\xC4', '\xB6');
  PutLineAt(platform, 3, kMenuCol, Rule('\xC9', '\xCD', '\xBB'));
  PutLineAt(platform, 4, kMenuCol, empty);
  PutLineAt(platform, 5, kMenuCol, empty);
  PutLineAt(platform, 6, kMenuCol, separator);
  for (int i = 0; i < kBoxRowCount; ++i) {
    PutLineAt(platform, kFirstBoxRow + i, kMenuCol,
              Framed('\xBA', layout.box_rows[i], '\xBA'));
  }
  PutLineAt(platform, 16, kMenuCol, separator);
  PutLineAt(platform, 17, kMenuCol,
            Framed('\xBA', " 0) EXIT .... TO NEXT SCREEN", '\xBA'));
  PutLineAt(platform, 18, kMenuCol, Rule('\xC8', '\xCD', '\xBC'));
}

void DrawMessageBox(Platform& platform) {
  const std::string rows[] = {
      Rule('\xDA', '\xC4', '\xBF'), Framed('\xB3', "", '\xB3'),
      Framed('\xB3', "", '\xB3'), Rule('\xC0', '\xC4', '\xD9')};
  for (int i = 0; i < 4; ++i) {
    platform.MoveCursor(19 + i, kMenuCol);
    platform.PutText(rows[i]);
  }
}

void ShowPrompt(Platform& platform) {
  platform.SetColors(kMenuColour);
  PutLineAt(platform, 20, kPromptCol, "      CHOOSE OPTION(S)   ");
  PutLineAt(platform, 21, kPromptCol, "         THEN EXIT!      ");
}

// The message's words end at column 70 in every length; the rest is blank
// so that the 25-column prompt leaves nothing of it behind.
void ShowRefusal(Platform& platform, int length) {
  std::string first = "       INVALID  OPTION";
  std::string second = "       <PRESS ANY KEY>";
  first.resize(static_cast<std::size_t>(length), ' ');
  second.resize(static_cast<std::size_t>(length), ' ');
  platform.SetColors(kRefusalColour);
  platform.Tone(400, 2);
  platform.MoveCursor(20, kPromptCol);
  platform.PutText(first);
  platform.MoveCursor(21, kPromptCol);
  platform.PutText(second);
}

std::string PollUntilKey(Platform& platform) {
  for (;;) {
    std::string key = platform.PollKey();
    if (!key.empty()) return key;
  }
}

}  // namespace

void RunOptionMenu(Platform& platform, const MenuLayout& layout,
                   LineMarks& marks) {
  for (int k = 1; k <= layout.option_count; ++k) marks[k - 1] = Mark::kNo;
  if (layout.sets_background) {
    platform.SetColors(kMenuColour, 1);
  } else {
    platform.SetColors(kMenuColour);
  }
  DrawMenuBox(platform, layout);
  platform.SetColors(kTitleColour);
  PutLineAt(platform, 4, layout.title_col, layout.title);
  for (const MenuLabel& label : layout.labels) {
    if (label.text.empty()) continue;
    platform.SetColors(label.colour);
    PutLineAt(platform, 5, label.col, label.text);
  }
  platform.SetColors(kMenuColour);
  DrawMessageBox(platform);

  const std::string highest(1, static_cast<char>('0' + layout.option_count));
  const std::string esc(1, kEsc);
  for (;;) {
    ShowPrompt(platform);
    const std::string key = PollUntilKey(platform);
    if (key == "0") return;
    if (key < "0" || key > highest) {
      if (key == esc) EndProgram();
      ShowRefusal(platform, layout.invalid_message_length);
      PollUntilKey(platform);  // dismisses the message, whatever it is
      continue;
    }
    const int k = key[0] - '0';
    marks[k - 1] = Mark::kYes;
    PutLineAt(platform, layout.option_rows[k - 1], kPromptCol, "  ");
    // Keys typed ahead during the pick: a waiting 0 leaves, and then a
    // waiting Esc quits; any other key read here is dropped.
    if (platform.PollKey() == "0") return;
    if (platform.PollKey() == esc) QuitProgram(platform);
  }
}

}  // namespace chirovista
