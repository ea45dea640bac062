#pragma once
// KeyBindings: the desktop's table from actions to key names, the names engine::Input uses
// ("W", "Space", "LeftArrow", "Mouse0", "Alpha1"). The window only reports keys; game code asks
// this table which key an action is on, so rebinding is a settings change and touches no code.
//
// Actions and their default keys:
//   MoveForward W, MoveBack S, MoveLeft A, MoveRight D          the movement joystick
//   LookUp UpArrow, LookDown DownArrow, LookLeft LeftArrow, LookRight RightArrow  camera joystick
//   Jump Space, Crouch C, Punch Mouse0, Weapon Q, Vehicle F, Medicine H, CursorLock L
//   driving: Throttle W, Brake S, SteerLeft A, SteerRight D, HandBrake Space, Clutch X,
//            StartEngine I, and the named gear buttons reverse R, neutral N, first Alpha1 ...
//            sixth Alpha6
// Settings override any of them under "keys" ({"keys": {"Jump": "J"}}); an action the table does
// not know, or a value that is not a text, is ignored with a warning.
#include <map>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

class Input;
class Settings;

class KeyBindings {
 public:
  KeyBindings();  // the defaults above

  // The key of an action; "" for an unknown action.
  const std::string& Key(std::string_view action) const;
  bool Set(std::string_view action, std::string key);  // false for an unknown action
  const std::map<std::string, std::string, std::less<>>& all() const { return keys_; }

  // Overrides from a JSON object text {"Jump": "J", ...}; returns how many were applied.
  int ApplyJson(std::string_view jsonObjectText, std::string_view origin);
  // Overrides from the "keys" object of the run's settings.
  int ApplySettings(const Settings& settings);

  bool Held(const Input& input, std::string_view action) const;
  bool Down(const Input& input, std::string_view action) const;
  bool Up(const Input& input, std::string_view action) const;

  // Joystick-like deflections from the keys, each axis in [-1, 1], x right and y forward/up,
  // inside the unit circle (diagonals are not faster).
  Vec2 MoveAxis(const Input& input) const;
  // The arrow keys, plus the mouse's movement while the cursor is locked (pixels * mouseScale).
  Vec2 LookAxis(const Input& input, float mouseScale = 0.1f) const;

 private:
  std::map<std::string, std::string, std::less<>> keys_;
};

}  // namespace engine
