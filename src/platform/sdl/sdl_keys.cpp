#include "platform/sdl/sdl_keys.h"

#include "platform/cp437.h"

namespace chirovista {
namespace {

// The PC scan codes of the extended keys.
int ScanCodeOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1:
      return 59;
    case SDLK_F2:
      return 60;
    case SDLK_F3:
      return 61;
    case SDLK_F4:
      return 62;
    case SDLK_F5:
      return 63;
    case SDLK_F6:
      return 64;
    case SDLK_F7:
      return 65;
    case SDLK_F8:
      return 66;
    case SDLK_F9:
      return 67;
    case SDLK_F10:
      return 68;
    case SDLK_UP:
      return 72;
    case SDLK_DOWN:
      return 80;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_HOME:
      return 71;
    case SDLK_END:
      return 79;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    default:
      return -1;
  }
}

bool IsEnter(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

}  // namespace

bool IsFullscreenToggle(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && IsEnter(event.key.keysym.sym) &&
         (event.key.keysym.mod & KMOD_ALT) != 0;
}

std::vector<Key> KeysOfEvent(const SDL_Event& event) {
  std::vector<Key> keys;
  if (event.type == SDL_TEXTINPUT) {
    for (const char32_t cp : DecodeUtf8(event.text.text)) {
      const int code = Cp437Code(cp);
      if (code > 0) keys.push_back(Key::Char(static_cast<std::uint8_t>(code)));
    }
    return keys;
  }
  if (event.type != SDL_KEYDOWN || IsFullscreenToggle(event)) return keys;
  const SDL_Keycode key = event.key.keysym.sym;
  const Uint16 mod = event.key.keysym.mod;
  if (IsEnter(key)) {
    keys.push_back(Key::Char(13));
  } else if (key == SDLK_ESCAPE) {
    keys.push_back(Key::Char(27));
  } else if (key == SDLK_TAB) {
    keys.push_back(Key::Char(9));
  } else if (key == SDLK_BACKSPACE) {
    keys.push_back(Key::Char(8));
  } else if ((mod & KMOD_CTRL) != 0 && key >= SDLK_a && key <= SDLK_z) {
    keys.push_back(Key::Char(static_cast<std::uint8_t>(key - SDLK_a + 1)));
  } else if (const int scan = ScanCodeOf(key); scan >= 0) {
    keys.push_back(Key::Extended(static_cast<std::uint8_t>(scan)));
  }
  return keys;
}

}  // namespace chirovista
