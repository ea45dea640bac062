/*
 * Looks up the HUD's touch controls by object name under one root and gathers them into the two
 * plain records. Almost every entry goes through NamedComponent, which has Named find the object
 * and then asks it for the wanted component. A null root, an absent object or an absent component
 * all end as a null entry, so a partial HUD gives a partly filled record and not a failure.
 */
#include "game/character/elements_control_phone.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/character/button_input.h"

namespace game {

namespace {

// The root is tested before the deep search, so a root that itself bears the name is returned. A
// null root gives null, which lets the builders below pass theirs on unchecked.
engine::GameObject* Named(engine::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  engine::Transform* t = root->transform().FindDeep(name);
  return t ? t->gameObject() : nullptr;
}

template <class T>
T* NamedComponent(engine::GameObject* root, std::string_view name) {
  engine::GameObject* o = Named(root, name);
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

ElementsControlPhone PhoneControlsByName(engine::GameObject* root) {
  ElementsControlPhone p;
  p.ImageRadiusMovePoint = NamedComponent<engine::Image>(root, "ImageRadiusMovePoint");
  p.ImageMovePoint = NamedComponent<engine::Image>(root, "ImageMovePoint");
  p.ButtonJump = NamedComponent<engine::Button>(root, "ButtonJump");
  p.ButtonCrouch = NamedComponent<engine::Button>(root, "ButtonCrouch");
  p.ButtonSelectWeapon = NamedComponent<engine::Button>(root, "ButtonSelectWeapon");
  p.ButtonVehicleUse = NamedComponent<engine::Button>(root, "ButtonVehicleUse");
  p.ButtonMedicine = NamedComponent<engine::Button>(root, "ButtonMedicine");
  p.IconPVP = NamedComponent<engine::Image>(root, "IconPVP");
  // Kept as the object, with no component asked for, since this control is used through its
  // pointer down and up events.
  p.ButtonPunch = Named(root, "ButtonPunch");
  return p;
}

ControlVehicle VehicleControlsByName(engine::GameObject* root) {
  ControlVehicle v;
  v.ButtonLeft = NamedComponent<ButtonInput>(root, "ButtonLeft");
  v.ButtonRight = NamedComponent<ButtonInput>(root, "ButtonRight");
  v.ButtonBreak = NamedComponent<ButtonInput>(root, "ButtonBreak");
  v.ButtonGas = NamedComponent<ButtonInput>(root, "ButtonGas");
  v.ButtonHandBrake = NamedComponent<ButtonInput>(root, "ButtonHandBrake");
  v.ButtonSelectView = NamedComponent<engine::Button>(root, "ButtonSelectView");
  v.SpriteStartEngine = NamedComponent<engine::Image>(root, "SpriteStartEngine");
  return v;
}

}  // namespace game
