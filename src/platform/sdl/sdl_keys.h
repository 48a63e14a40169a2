// The keys an SDL keyboard event gives the program.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/keys.h"

namespace chirovista {

// Typed text in CP437 (characters it lacks are dropped); Enter, Esc, Tab,
// Backspace and Ctrl+letters by code; function, cursor and editing keys as
// extended keys. Alt+Enter is the window's own and gives none.
std::vector<Key> KeysOfEvent(const SDL_Event& event);

bool IsFullscreenToggle(const SDL_Event& event);

}  // namespace chirovista
