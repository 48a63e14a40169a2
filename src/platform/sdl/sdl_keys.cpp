#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

#include <array>
#include <optional>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

struct SdlExtendedKey {
  SDL_Keycode sdl;
  ExtendedKey key;
};

// clang-format off
constexpr std::array kSdlExtendedKeys{
    SdlExtendedKey{SDLK_F1, ExtendedKey::kF1},
    SdlExtendedKey{SDLK_F2, ExtendedKey::kF2},
    SdlExtendedKey{SDLK_F3, ExtendedKey::kF3},
    SdlExtendedKey{SDLK_F4, ExtendedKey::kF4},
    SdlExtendedKey{SDLK_F5, ExtendedKey::kF5},
    SdlExtendedKey{SDLK_F6, ExtendedKey::kF6},
    SdlExtendedKey{SDLK_F7, ExtendedKey::kF7},
    SdlExtendedKey{SDLK_F8, ExtendedKey::kF8},
    SdlExtendedKey{SDLK_F9, ExtendedKey::kF9},
    SdlExtendedKey{SDLK_F10, ExtendedKey::kF10},
    SdlExtendedKey{SDLK_UP, ExtendedKey::kUp},
    SdlExtendedKey{SDLK_DOWN, ExtendedKey::kDown},
    SdlExtendedKey{SDLK_LEFT, ExtendedKey::kLeft},
    SdlExtendedKey{SDLK_RIGHT, ExtendedKey::kRight},
    SdlExtendedKey{SDLK_HOME, ExtendedKey::kHome},
    SdlExtendedKey{SDLK_END, ExtendedKey::kEnd},
    SdlExtendedKey{SDLK_PAGEUP, ExtendedKey::kPgUp},
    SdlExtendedKey{SDLK_PAGEDOWN, ExtendedKey::kPgDn},
    SdlExtendedKey{SDLK_INSERT, ExtendedKey::kIns},
    SdlExtendedKey{SDLK_DELETE, ExtendedKey::kDel},
};
// clang-format on
static_assert(kSdlExtendedKeys.size() ==
              static_cast<std::size_t>(ExtendedKey::kCount));

// With NumLock off the keypad's keys are the cursor and editing keys.
// clang-format off
constexpr std::array kSdlKeypadKeys{
    SdlExtendedKey{SDLK_KP_8, ExtendedKey::kUp},
    SdlExtendedKey{SDLK_KP_2, ExtendedKey::kDown},
    SdlExtendedKey{SDLK_KP_4, ExtendedKey::kLeft},
    SdlExtendedKey{SDLK_KP_6, ExtendedKey::kRight},
    SdlExtendedKey{SDLK_KP_7, ExtendedKey::kHome},
    SdlExtendedKey{SDLK_KP_1, ExtendedKey::kEnd},
    SdlExtendedKey{SDLK_KP_9, ExtendedKey::kPgUp},
    SdlExtendedKey{SDLK_KP_3, ExtendedKey::kPgDn},
    SdlExtendedKey{SDLK_KP_0, ExtendedKey::kIns},
    SdlExtendedKey{SDLK_KP_PERIOD, ExtendedKey::kDel},
};
// clang-format on

std::optional<Key> ExtendedKeyOf(SDL_Keycode sdl, Uint16 mod) {
  for (const SdlExtendedKey& entry : kSdlExtendedKeys) {
    if (entry.sdl == sdl) return KeyOf(entry.key);
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const SdlExtendedKey& entry : kSdlKeypadKeys) {
      if (entry.sdl == sdl) return KeyOf(entry.key);
    }
  }
  return std::nullopt;
}

bool IsEnter(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

}  // namespace

bool IsFullscreenToggle(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && IsEnter(event.key.keysym.sym) &&
         (event.key.keysym.mod & KMOD_ALT) != 0;
}

std::vector<Key> WindowKeyboard::KeysOf(const SDL_Event& event) {
  std::vector<Key> keys;
  if (event.type == SDL_TEXTINPUT) {
    if (swallow_text_) {
      swallow_text_ = false;
      return keys;
    }
    for (const char32_t cp : DecodeUtf8(event.text.text)) {
      const int code = Cp437Code(cp);
      if (code > 0) keys.push_back(Key::Char(static_cast<std::uint8_t>(code)));
    }
    return keys;
  }
  if (event.type != SDL_KEYDOWN) return keys;
  swallow_text_ = false;
  if (IsFullscreenToggle(event)) return keys;
  const SDL_Keycode key = event.key.keysym.sym;
  const Uint16 mod = event.key.keysym.mod;
  if (IsEnter(key)) {
    keys.push_back(Key::Char(kEnter));
  } else if (key == SDLK_ESCAPE) {
    keys.push_back(Key::Char(kEsc));
  } else if (key == SDLK_TAB) {
    keys.push_back(Key::Char(kTab));
  } else if (key == SDLK_BACKSPACE) {
    keys.push_back(Key::Char(kBackspace));
  } else if ((mod & KMOD_CTRL) != 0 && key >= SDLK_a && key <= SDLK_z) {
    keys.push_back(Key::Char(static_cast<std::uint8_t>(key - SDLK_a + 1)));
  } else if (const auto extended = ExtendedKeyOf(key, mod)) {
    keys.push_back(*extended);
  } else if (const auto alt = (mod & KMOD_ALT) != 0 && key < 128
                                  ? AltKey(static_cast<char>(key))
                                  : std::nullopt) {
    keys.push_back(*alt);
    swallow_text_ = true;
  }
  return keys;
}

}  // namespace chirovista
