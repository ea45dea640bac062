#pragma once
// DesktopControls: the keyboard and mouse driving the on-screen controls, as a phone's fingers
// would. The desktop window installs it in every world it shows; headless runs and scripts do
// without. Each frame, before any component updates:
//   - the movement keys deflect the active joystick "MoveJoystick", the look keys (and the mouse
//     while the cursor is locked) the active "RotationJoystick"; when the keys let go the stick
//     goes back to 0 once, so a finger or a script on the stick is not overridden
//   - Jump, Crouch, Weapon, Vehicle and Medicine click "ButtonJump", "ButtonCrouch",
//     "ButtonSelectWeapon", "ButtonVehicleUse", "ButtonMedicine" when those are shown and
//     interactable
//   - Punch (the left mouse button) holds "ButtonPunch" while held, but only when the cursor is
//     locked or the press did not land on the UI (a click on a menu button is not a punch)
// Nothing happens while an input field has the keyboard (typing a chat line moves nobody).
// Which keys: `bindings` (KeyBindings, settings "keys").
#include <string>

#include "engine/core/system.h"
#include "engine/math/math.h"
#include "engine/visual/key_bindings.h"

namespace engine {

class World;

class DesktopControls : public System {
 public:
  KeyBindings bindings;
  float mouseLookScale = 0.1f;  // stick deflection per pixel of mouse motion

  // The world's controls, added on first use.
  static DesktopControls& Install(World& world);

  void FrameStart(World& world) override;
  void SceneUnloading(World& world) override;

 private:
  void Stick(World& world, const char* name, Vec2 deflection, bool& wasDriving);
  bool moveDriven_ = false, lookDriven_ = false, punchHeld_ = false;
};

}  // namespace engine
