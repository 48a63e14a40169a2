// What the window's keyboard events give the program.
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace chirovista {
namespace {

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event Down(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  return event;
}

// A key at its place on the keyboard, as the layout names it.
SDL_Event DownAt(SDL_Scancode place, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event event = Down(key, mod);
  event.key.keysym.scancode = place;
  return event;
}

std::vector<Key> KeysOfEvent(const SDL_Event& event) {
  WindowKeyboard keyboard;
  return keyboard.KeysOf(event);
}

TEST(WindowKeys, TextInCp437AndOtherCharactersDropped) {
  EXPECT_EQ(KeysOfEvent(Text("a7 ?")),
            (std::vector<Key>{Key::Char('a'), Key::Char('7'), Key::Char(' '),
                              Key::Char('?')}));
  EXPECT_EQ(KeysOfEvent(Text("é£")),
            (std::vector<Key>{Key::Char(130), Key::Char(156)}));
  EXPECT_EQ(KeysOfEvent(Text("€x")), (std::vector<Key>{Key::Char('x')}));
}

TEST(WindowKeys, KeysByCodeAndExtendedKeys) {
  struct Case {
    SDL_Event event;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {Down(SDLK_RETURN), {Key::Char(13)}},
      {Down(SDLK_KP_ENTER), {Key::Char(13)}},
      {Down(SDLK_ESCAPE), {Key::Char(27)}},
      {Down(SDLK_TAB), {Key::Char(9)}},
      {Down(SDLK_BACKSPACE), {Key::Char(8)}},
      {Down(SDLK_c, KMOD_LCTRL), {Key::Char(3)}},
      {Down(SDLK_F1), {Key::Extended(59)}},
      {Down(SDLK_F10), {Key::Extended(68)}},
      {Down(SDLK_UP), {Key::Extended(72)}},
      {Down(SDLK_PAGEDOWN), {Key::Extended(81)}},
      {Down(SDLK_DELETE), {Key::Extended(83)}},
      {Down(SDLK_a), {}},                  // its character comes as text
      {Down(SDLK_RETURN, KMOD_LALT), {}},  // the window's own
      // The keypad with NumLock off: cursor and editing keys; with it on,
      // its digits come as text.
      {Down(SDLK_KP_8), {Key::Extended(72)}},
      {Down(SDLK_KP_3), {Key::Extended(81)}},
      {Down(SDLK_KP_PERIOD), {Key::Extended(83)}},
      {Down(SDLK_KP_8, KMOD_NUM), {}},
      {DownAt(SDL_SCANCODE_KP_5, SDLK_KP_5), {Key::Extended(76)}},
      {DownAt(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), {}},
      // Alt with a digit or a letter: extended keys, as a PC gives them.
      {Down(SDLK_1, KMOD_LALT), {Key::Extended(120)}},
      {Down(SDLK_0, KMOD_RALT), {Key::Extended(129)}},
      {Down(SDLK_q, KMOD_LALT), {Key::Extended(16)}},
      {Down(SDLK_m, KMOD_LALT), {Key::Extended(50)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysOfEvent(c.event), c.keys) << c.event.key.keysym.sym;
  }
  EXPECT_TRUE(IsFullscreenToggle(Down(SDLK_RETURN, KMOD_RALT)));
  // The text that an Alt press brings along is not typed; the next is.
  WindowKeyboard keyboard;
  EXPECT_EQ(keyboard.KeysOf(Down(SDLK_1, KMOD_LALT)),
            std::vector<Key>{Key::Extended(120)});
  EXPECT_TRUE(keyboard.KeysOf(Text("1")).empty());
  EXPECT_EQ(keyboard.KeysOf(Text("1")), std::vector<Key>{Key::Char('1')});
  EXPECT_FALSE(IsFullscreenToggle(Down(SDLK_RETURN)));
}

TEST(WindowKeys, NumberRowWithoutADigitIsItsPlacesDigit) {
  struct Case {
    SDL_Event event;
    std::vector<Key> keys;  // of the press
    const char* text;       // the text the press brings
    std::vector<Key> typed;
  };
  const std::vector<Case> cases = {
      // AZERTY: & and é at the places of 1 and 2 pick 1 and 2, their text
      // not typed; with Shift the layout's own digit comes as text.
      {DownAt(SDL_SCANCODE_1, '&'), {Key::Char('1')}, "&", {}},
      {DownAt(SDL_SCANCODE_2, 0xE9), {Key::Char('2')}, "\xc3\xa9", {}},
      {DownAt(SDL_SCANCODE_0, 0xE0), {Key::Char('0')}, "\xc3\xa0", {}},
      {DownAt(SDL_SCANCODE_1, '&', KMOD_LSHIFT), {}, "1", {Key::Char('1')}},
      {DownAt(SDL_SCANCODE_1, '&', KMOD_CAPS), {Key::Char('1')}, "1", {}},
      // With AltGr, Ctrl or Alt the key is not a pick.
      {DownAt(SDL_SCANCODE_3, '"', KMOD_RALT), {}, "#", {Key::Char('#')}},
      {DownAt(SDL_SCANCODE_3, '"', KMOD_MODE), {}, "#", {Key::Char('#')}},
      {DownAt(SDL_SCANCODE_1, '&', KMOD_LCTRL), {}, "", {}},
      {DownAt(SDL_SCANCODE_1, '&', KMOD_LALT), {}, "", {}},
      // QWERTY and QWERTZ: the digit comes as text, as ever.
      {DownAt(SDL_SCANCODE_1, '1'), {}, "1", {Key::Char('1')}},
      {DownAt(SDL_SCANCODE_1, '1', KMOD_LSHIFT), {}, "!", {Key::Char('!')}},
      // Not the number row: unchanged.
      {DownAt(SDL_SCANCODE_MINUS, ')'), {}, ")", {Key::Char(')')}},
  };
  for (const Case& c : cases) {
    WindowKeyboard keyboard;
    EXPECT_EQ(keyboard.KeysOf(c.event), c.keys) << c.text;
    EXPECT_EQ(keyboard.KeysOf(Text(c.text)), c.typed) << c.text;
    // The next press's text is typed.
    EXPECT_EQ(keyboard.KeysOf(DownAt(SDL_SCANCODE_A, SDLK_a)),
              std::vector<Key>{});
    EXPECT_EQ(keyboard.KeysOf(Text("a")), std::vector<Key>{Key::Char('a')});
  }
}

}  // namespace
}  // namespace chirovista
