#include "platform/sdl/sdl_keys.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/ega/cp437.h"

namespace chirovista {
namespace {

// Each key by its place: the Linux input code X's keycodes are made of,
// and for a key that types nothing, X's keysym and its name (screen
// readers know their own keys by them: Insert, KP_Insert, Caps_Lock).
struct KeyPlace {
  SDL_Scancode place;
  std::uint16_t input_code;
  std::uint32_t keysym;  // 0: the keysym of what the key types
  const char* name;
};

// clang-format off
constexpr std::array kKeyPlaces{
    KeyPlace{SDL_SCANCODE_A, KEY_A, 0, nullptr},
    KeyPlace{SDL_SCANCODE_B, KEY_B, 0, nullptr},
    KeyPlace{SDL_SCANCODE_C, KEY_C, 0, nullptr},
    KeyPlace{SDL_SCANCODE_D, KEY_D, 0, nullptr},
    KeyPlace{SDL_SCANCODE_E, KEY_E, 0, nullptr},
    KeyPlace{SDL_SCANCODE_F, KEY_F, 0, nullptr},
    KeyPlace{SDL_SCANCODE_G, KEY_G, 0, nullptr},
    KeyPlace{SDL_SCANCODE_H, KEY_H, 0, nullptr},
    KeyPlace{SDL_SCANCODE_I, KEY_I, 0, nullptr},
    KeyPlace{SDL_SCANCODE_J, KEY_J, 0, nullptr},
    KeyPlace{SDL_SCANCODE_K, KEY_K, 0, nullptr},
    KeyPlace{SDL_SCANCODE_L, KEY_L, 0, nullptr},
    KeyPlace{SDL_SCANCODE_M, KEY_M, 0, nullptr},
    KeyPlace{SDL_SCANCODE_N, KEY_N, 0, nullptr},
    KeyPlace{SDL_SCANCODE_O, KEY_O, 0, nullptr},
    KeyPlace{SDL_SCANCODE_P, KEY_P, 0, nullptr},
    KeyPlace{SDL_SCANCODE_Q, KEY_Q, 0, nullptr},
    KeyPlace{SDL_SCANCODE_R, KEY_R, 0, nullptr},
    KeyPlace{SDL_SCANCODE_S, KEY_S, 0, nullptr},
    KeyPlace{SDL_SCANCODE_T, KEY_T, 0, nullptr},
    KeyPlace{SDL_SCANCODE_U, KEY_U, 0, nullptr},
    KeyPlace{SDL_SCANCODE_V, KEY_V, 0, nullptr},
    KeyPlace{SDL_SCANCODE_W, KEY_W, 0, nullptr},
    KeyPlace{SDL_SCANCODE_X, KEY_X, 0, nullptr},
    KeyPlace{SDL_SCANCODE_Y, KEY_Y, 0, nullptr},
    KeyPlace{SDL_SCANCODE_Z, KEY_Z, 0, nullptr},
    KeyPlace{SDL_SCANCODE_1, KEY_1, 0, nullptr},
    KeyPlace{SDL_SCANCODE_2, KEY_2, 0, nullptr},
    KeyPlace{SDL_SCANCODE_3, KEY_3, 0, nullptr},
    KeyPlace{SDL_SCANCODE_4, KEY_4, 0, nullptr},
    KeyPlace{SDL_SCANCODE_5, KEY_5, 0, nullptr},
    KeyPlace{SDL_SCANCODE_6, KEY_6, 0, nullptr},
    KeyPlace{SDL_SCANCODE_7, KEY_7, 0, nullptr},
    KeyPlace{SDL_SCANCODE_8, KEY_8, 0, nullptr},
    KeyPlace{SDL_SCANCODE_9, KEY_9, 0, nullptr},
    KeyPlace{SDL_SCANCODE_0, KEY_0, 0, nullptr},
    KeyPlace{SDL_SCANCODE_SPACE, KEY_SPACE, 0, nullptr},
    KeyPlace{SDL_SCANCODE_MINUS, KEY_MINUS, 0, nullptr},
    KeyPlace{SDL_SCANCODE_EQUALS, KEY_EQUAL, 0, nullptr},
    KeyPlace{SDL_SCANCODE_LEFTBRACKET, KEY_LEFTBRACE, 0, nullptr},
    KeyPlace{SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHTBRACE, 0, nullptr},
    KeyPlace{SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH, 0, nullptr},
    KeyPlace{SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON, 0, nullptr},
    KeyPlace{SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE, 0, nullptr},
    KeyPlace{SDL_SCANCODE_GRAVE, KEY_GRAVE, 0, nullptr},
    KeyPlace{SDL_SCANCODE_COMMA, KEY_COMMA, 0, nullptr},
    KeyPlace{SDL_SCANCODE_PERIOD, KEY_DOT, 0, nullptr},
    KeyPlace{SDL_SCANCODE_SLASH, KEY_SLASH, 0, nullptr},
    KeyPlace{SDL_SCANCODE_NONUSBACKSLASH, KEY_102ND, 0, nullptr},
    KeyPlace{SDL_SCANCODE_RETURN, KEY_ENTER, XK_Return, "Return"},
    KeyPlace{SDL_SCANCODE_ESCAPE, KEY_ESC, XK_Escape, "Escape"},
    KeyPlace{SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE, XK_BackSpace, "BackSpace"},
    KeyPlace{SDL_SCANCODE_TAB, KEY_TAB, XK_Tab, "Tab"},
    KeyPlace{SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK, XK_Caps_Lock, "Caps_Lock"},
    KeyPlace{SDL_SCANCODE_F1, KEY_F1, XK_F1, "F1"},
    KeyPlace{SDL_SCANCODE_F2, KEY_F2, XK_F2, "F2"},
    KeyPlace{SDL_SCANCODE_F3, KEY_F3, XK_F3, "F3"},
    KeyPlace{SDL_SCANCODE_F4, KEY_F4, XK_F4, "F4"},
    KeyPlace{SDL_SCANCODE_F5, KEY_F5, XK_F5, "F5"},
    KeyPlace{SDL_SCANCODE_F6, KEY_F6, XK_F6, "F6"},
    KeyPlace{SDL_SCANCODE_F7, KEY_F7, XK_F7, "F7"},
    KeyPlace{SDL_SCANCODE_F8, KEY_F8, XK_F8, "F8"},
    KeyPlace{SDL_SCANCODE_F9, KEY_F9, XK_F9, "F9"},
    KeyPlace{SDL_SCANCODE_F10, KEY_F10, XK_F10, "F10"},
    KeyPlace{SDL_SCANCODE_F11, KEY_F11, XK_F11, "F11"},
    KeyPlace{SDL_SCANCODE_F12, KEY_F12, XK_F12, "F12"},
    KeyPlace{SDL_SCANCODE_PRINTSCREEN, KEY_SYSRQ, XK_Print, "Print"},
    KeyPlace{SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK, XK_Scroll_Lock, "Scroll_Lock"},
    KeyPlace{SDL_SCANCODE_PAUSE, KEY_PAUSE, XK_Pause, "Pause"},
    KeyPlace{SDL_SCANCODE_INSERT, KEY_INSERT, XK_Insert, "Insert"},
    KeyPlace{SDL_SCANCODE_HOME, KEY_HOME, XK_Home, "Home"},
    KeyPlace{SDL_SCANCODE_PAGEUP, KEY_PAGEUP, XK_Prior, "Prior"},
    KeyPlace{SDL_SCANCODE_DELETE, KEY_DELETE, XK_Delete, "Delete"},
    KeyPlace{SDL_SCANCODE_END, KEY_END, XK_End, "End"},
    KeyPlace{SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN, XK_Next, "Next"},
    KeyPlace{SDL_SCANCODE_RIGHT, KEY_RIGHT, XK_Right, "Right"},
    KeyPlace{SDL_SCANCODE_LEFT, KEY_LEFT, XK_Left, "Left"},
    KeyPlace{SDL_SCANCODE_DOWN, KEY_DOWN, XK_Down, "Down"},
    KeyPlace{SDL_SCANCODE_UP, KEY_UP, XK_Up, "Up"},
    KeyPlace{SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK, XK_Num_Lock, "Num_Lock"},
    KeyPlace{SDL_SCANCODE_KP_DIVIDE, KEY_KPSLASH, XK_KP_Divide, "KP_Divide"},
    KeyPlace{SDL_SCANCODE_KP_MULTIPLY, KEY_KPASTERISK, XK_KP_Multiply, "KP_Multiply"},
    KeyPlace{SDL_SCANCODE_KP_MINUS, KEY_KPMINUS, XK_KP_Subtract, "KP_Subtract"},
    KeyPlace{SDL_SCANCODE_KP_PLUS, KEY_KPPLUS, XK_KP_Add, "KP_Add"},
    KeyPlace{SDL_SCANCODE_KP_ENTER, KEY_KPENTER, XK_KP_Enter, "KP_Enter"},
    KeyPlace{SDL_SCANCODE_KP_1, KEY_KP1, XK_KP_End, "KP_End"},
    KeyPlace{SDL_SCANCODE_KP_2, KEY_KP2, XK_KP_Down, "KP_Down"},
    KeyPlace{SDL_SCANCODE_KP_3, KEY_KP3, XK_KP_Next, "KP_Next"},
    KeyPlace{SDL_SCANCODE_KP_4, KEY_KP4, XK_KP_Left, "KP_Left"},
    KeyPlace{SDL_SCANCODE_KP_5, KEY_KP5, XK_KP_Begin, "KP_Begin"},
    KeyPlace{SDL_SCANCODE_KP_6, KEY_KP6, XK_KP_Right, "KP_Right"},
    KeyPlace{SDL_SCANCODE_KP_7, KEY_KP7, XK_KP_Home, "KP_Home"},
    KeyPlace{SDL_SCANCODE_KP_8, KEY_KP8, XK_KP_Up, "KP_Up"},
    KeyPlace{SDL_SCANCODE_KP_9, KEY_KP9, XK_KP_Prior, "KP_Prior"},
    KeyPlace{SDL_SCANCODE_KP_0, KEY_KP0, XK_KP_Insert, "KP_Insert"},
    KeyPlace{SDL_SCANCODE_KP_PERIOD, KEY_KPDOT, XK_KP_Delete, "KP_Delete"},
    KeyPlace{SDL_SCANCODE_LCTRL, KEY_LEFTCTRL, XK_Control_L, "Control_L"},
    KeyPlace{SDL_SCANCODE_LSHIFT, KEY_LEFTSHIFT, XK_Shift_L, "Shift_L"},
    KeyPlace{SDL_SCANCODE_LALT, KEY_LEFTALT, XK_Alt_L, "Alt_L"},
    KeyPlace{SDL_SCANCODE_LGUI, KEY_LEFTMETA, XK_Super_L, "Super_L"},
    KeyPlace{SDL_SCANCODE_RCTRL, KEY_RIGHTCTRL, XK_Control_R, "Control_R"},
    KeyPlace{SDL_SCANCODE_RSHIFT, KEY_RIGHTSHIFT, XK_Shift_R, "Shift_R"},
    KeyPlace{SDL_SCANCODE_RALT, KEY_RIGHTALT, XK_Alt_R, "Alt_R"},
    KeyPlace{SDL_SCANCODE_RGUI, KEY_RIGHTMETA, XK_Super_R, "Super_R"},
    KeyPlace{SDL_SCANCODE_APPLICATION, KEY_COMPOSE, XK_Menu, "Menu"},
};
// clang-format on

// X's keycodes are the input codes moved up by 8.
constexpr std::uint16_t kKeycodeBase = 8;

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

// With NumLock off the keypad's keys are the cursor and editing keys, and
// its 5 a key of its own.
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
    SdlExtendedKey{SDLK_KP_5, ExtendedKey::kKp5},
};
// clang-format on
static_assert(
    [] {
      const auto in = [](const auto& table, ExtendedKey key) {
        return std::any_of(
            table.begin(), table.end(),
            [key](const SdlExtendedKey& e) { return e.key == key; });
      };
      for (std::size_t i = 0; i < kExtendedKeys.size(); ++i) {
        const auto key = static_cast<ExtendedKey>(i);
        if (!in(kSdlExtendedKeys, key) && !in(kSdlKeypadKeys, key))
          return false;
      }
      return true;
    }(),
    "every extended key has a key of the window's");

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

// A number-row key by its place (NumberRowKey): the layout's character is
// the key's SDL keycode.
std::optional<Key> DigitOfPlace(const SDL_Keysym& sym) {
  if (sym.scancode < SDL_SCANCODE_1 || sym.scancode > SDL_SCANCODE_0) {
    return std::nullopt;
  }
  const int place =
      sym.scancode == SDL_SCANCODE_0 ? 0 : sym.scancode - SDL_SCANCODE_1 + 1;
  return NumberRowKey(
      place, static_cast<char32_t>(sym.sym),
      (sym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_MODE)) != 0);
}

bool IsEnter(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

}  // namespace

std::optional<OfferedKey> KeyToOffer(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return std::nullopt;
  const SDL_Keysym& sym = event.key.keysym;
  const auto* place =
      std::find_if(kKeyPlaces.begin(), kKeyPlaces.end(),
                   [&](const KeyPlace& k) { return k.place == sym.scancode; });
  if (place == kKeyPlaces.end()) return std::nullopt;
  OfferedKey key;
  key.press = event.type == SDL_KEYDOWN;
  key.keycode = static_cast<std::uint16_t>(place->input_code + kKeycodeBase);
  key.time_ms = event.key.timestamp;
  const Uint16 mod = sym.mod;
  if ((mod & KMOD_SHIFT) != 0) key.modifiers |= 1U;
  if ((mod & KMOD_CAPS) != 0) key.modifiers |= 2U;
  if ((mod & KMOD_CTRL) != 0) key.modifiers |= 4U;
  if ((mod & KMOD_ALT) != 0) key.modifiers |= 8U;
  if ((mod & KMOD_NUM) != 0) key.modifiers |= 16U;
  if ((mod & KMOD_GUI) != 0) key.modifiers |= 64U;
  // With NumLock on the keypad's digits and point type, as X has it.
  const bool numbers = (mod & KMOD_NUM) != 0 && (mod & KMOD_SHIFT) == 0;
  if (numbers && sym.scancode >= SDL_SCANCODE_KP_1 &&
      sym.scancode <= SDL_SCANCODE_KP_0) {
    const int digit = sym.scancode == SDL_SCANCODE_KP_0
                          ? 0
                          : sym.scancode - SDL_SCANCODE_KP_1 + 1;
    key.keysym = static_cast<std::uint32_t>(XK_KP_0 + digit);
    key.text = "KP_" + std::to_string(digit);
    return key;
  }
  if (numbers && sym.scancode == SDL_SCANCODE_KP_PERIOD) {
    key.keysym = XK_KP_Decimal;
    key.text = "KP_Decimal";
    return key;
  }
  if (place->keysym != 0) {
    key.keysym = place->keysym;
    key.text = place->name;
    return key;
  }
  // A key that types: its character as the layout gives it (Latin-1's
  // keysyms are its code points), shifted where Shift is held.
  SDL_Keycode typed = sym.sym;
  if (typed <= 0 || typed >= 0x100) return std::nullopt;
  if ((mod & KMOD_SHIFT) != 0 && typed >= 'a' && typed <= 'z') {
    typed -= 'a' - 'A';
  }
  key.keysym = static_cast<std::uint32_t>(typed);
  AppendUtf8(key.text, static_cast<char32_t>(typed));
  return key;
}

void WindowKeyboard::Taken(const SDL_Event& event) {
  // The press's text, if any, follows it: it is the screen reader's too.
  if (event.type == SDL_KEYDOWN) swallow_text_ = true;
}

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
  } else if (const auto digit = DigitOfPlace(event.key.keysym)) {
    keys.push_back(*digit);
    swallow_text_ = true;
  } else if (const auto alt = (mod & KMOD_ALT) != 0 && key < 128
                                  ? AltKey(static_cast<char>(key))
                                  : std::nullopt) {
    keys.push_back(*alt);
    swallow_text_ = true;
  }
  return keys;
}

}  // namespace chirovista
