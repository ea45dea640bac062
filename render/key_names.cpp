/*
 * Translates SDL key and mouse-button codes into fixed name strings, giving an empty string for a
 * code that has no name. Both functions are stateless lookups: runs of consecutive codes are
 * worked out by offset, and the rest go through a switch.
 */
#include "render/key_names.h"

#include <SDL.h>

namespace render {

std::string KeyNameForScancode(int code) {
  SDL_Scancode s = SDL_Scancode(code);
  // SDL numbers A to Z consecutively, so the offset from A gives the letter: SDL_SCANCODE_D is 3
  // past A and yields "D".
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return std::string(1, char('A' + (s - SDL_SCANCODE_A)));
  // SDL puts 0 after 9, as on the keyboard's top row, so 1 to 9 form a run and 0 needs its own
  // test below. Offset 2 gives "Alpha3".
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return "Alpha" + std::to_string(1 + (s - SDL_SCANCODE_1));
  if (s == SDL_SCANCODE_0) return "Alpha0";
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return "F" + std::to_string(1 + (s - SDL_SCANCODE_F1));
  // The keypad codes follow the same order, which is why KP_0 is left to the switch.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return "Keypad" + std::to_string(1 + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    case SDL_SCANCODE_KP_0: return "Keypad0";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_RETURN: return "Return";
    case SDL_SCANCODE_KP_ENTER: return "KeypadEnter";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_DELETE: return "Delete";
    case SDL_SCANCODE_INSERT: return "Insert";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_PAGEUP: return "PageUp";
    case SDL_SCANCODE_PAGEDOWN: return "PageDown";
    case SDL_SCANCODE_UP: return "UpArrow";
    case SDL_SCANCODE_DOWN: return "DownArrow";
    case SDL_SCANCODE_LEFT: return "LeftArrow";
    case SDL_SCANCODE_RIGHT: return "RightArrow";
    case SDL_SCANCODE_LSHIFT: return "LeftShift";
    case SDL_SCANCODE_RSHIFT: return "RightShift";
    case SDL_SCANCODE_LCTRL: return "LeftControl";
    case SDL_SCANCODE_RCTRL: return "RightControl";
    case SDL_SCANCODE_LALT: return "LeftAlt";
    case SDL_SCANCODE_RALT: return "RightAlt";
    case SDL_SCANCODE_COMMA: return "Comma";
    case SDL_SCANCODE_PERIOD: return "Period";
    case SDL_SCANCODE_SLASH: return "Slash";
    case SDL_SCANCODE_MINUS: return "Minus";
    case SDL_SCANCODE_EQUALS: return "Equals";
    case SDL_SCANCODE_SEMICOLON: return "Semicolon";
    case SDL_SCANCODE_APOSTROPHE: return "Quote";
    case SDL_SCANCODE_GRAVE: return "BackQuote";
    case SDL_SCANCODE_LEFTBRACKET: return "LeftBracket";
    case SDL_SCANCODE_RIGHTBRACKET: return "RightBracket";
    case SDL_SCANCODE_BACKSLASH: return "Backslash";
    // Unlisted keys, F13 and up among them, end here.
    default: return "";
  }
}

std::string KeyNameForMouseButton(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return "Mouse0";
    case SDL_BUTTON_RIGHT: return "Mouse1";
    case SDL_BUTTON_MIDDLE: return "Mouse2";
    default: return "";
  }
}

}  // namespace render
