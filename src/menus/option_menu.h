// The numbered menu of one palm line in the right panel.
#pragma once

#include "menus/menu_layout.h"
#include "platform/devices/platform.h"
#include "reading/palm_reading.h"

namespace chirovista {

// Sets marks 1..n to "N", draws the menu and reads keys until 0: a digit of
// an option marks it "Y" and erases its number; other keys are refused with
// a tone and a message. Esc ends the program: at the prompt through
// EndProgram, right after a pick through QuitProgram.
void RunOptionMenu(Platform& platform, const MenuLayout& layout,
                   LineMarks& marks);

}  // namespace chirovista
