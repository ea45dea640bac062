#pragma once
// ControllerButton: turns the on-foot touch buttons of the HUD into flags the character reads.
// It sits on the player entity next to PlayerController and runs only on the owner's copy (the
// networked player disables it elsewhere).
//
// Contract:
// - JumpKey, SelectWeapon and VehileUse are one-shot requests: a button sets them, the character
//   clears them when it acts (JumpKey when the landing recovery ends). A second Jump press while
//   the flag is still set changes nothing.
// - CrouchKey is a state, flipped by each Crouch press; the character clears it when a weapon
//   is raised.
// - PunchKey is held: true from pointer down to pointer up on the Punch button, wherever the
//   pointer is released.
// - up_select_weapon asks for the weapon pictures to be refreshed; the weapon change sets it, the
//   next Update refreshes the HUD's weapon icon and the punch button picture and clears it.
// - Start finds the HUD's phone controls by name under the camera rig (the main camera's root,
//   see elements_control_phone.h) and attaches the handlers; a handler acts only while this
//   component is enabled (the copies on other players' entities are switched off), except that a
//   pointer up always clears PunchKey. With no HUD the flags can still be driven through
//   Button_control and the pointer handlers (tests, scripts).
// - The pictures come from the HUD's "ImageIconWeapon" and "ButtonPunch" images and the sprites
//   "Sprites/SpriteButtonHitWeapon", "Sprites/SpriteButtonHitHant", "Sprites/SpriteIconWeaponHant".
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer.h"

namespace engine {
class GameObject;
}

namespace game {

class UI_element;
class PlayerController;
struct ElementsControlPhone;

class ControllerButton : public engine::Component {
 public:
  bool JumpKey = false;
  bool CrouchKey = false;
  bool PunchKey = false;
  bool SelectWeapon = false;
  bool VehileUse = false;
  bool up_select_weapon = false;
  engine::Ref<UI_element> UI_element_scr;
  engine::Ref<PlayerController> PlayerController_scr;

  // The Punch button's pointer events.
  void OnPointerDown(const engine::PointerEvent& event = {});
  void OnPointerUp(const engine::PointerEvent& event = {});
  // A button by number, for binding in a scene: 0 Jump, 1 Crouch, 3 SelectWeapon, 4 VehileUse;
  // other numbers do nothing.
  void Button_control(int id_button);

  // The click handlers the phone controls get.
  void PressJump();
  void PressCrouch();
  void PressSelectWeapon();
  void PressVehicleUse();
  void PressMedicine();

  // Attaches the handlers above to a set of phone controls (Start does this with the HUD's set).
  void AttachHandlers(ElementsControlPhone& phone);

  void Start() override;
  void Update() override;

 private:
  void RefreshWeaponPictures();
  engine::Ref<engine::GameObject> hudRoot_;  // where the HUD's pictures are found
};

}  // namespace game
