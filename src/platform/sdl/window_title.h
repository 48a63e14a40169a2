// The window's title, in UTF-8 for every window system: the program runs
// in the C locale, in which SDL gives X11's window managers the title's
// bytes as Latin-1 and keeps the first UTF-8 title it set.
#pragma once

#include <string>

struct SDL_Window;

namespace chirovista {

void SetWindowTitle(SDL_Window* window, const std::string& title);

}  // namespace chirovista
