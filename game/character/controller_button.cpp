/*
 * Connects the phone HUD's buttons to one player entity and keeps the weapon pictures on that HUD
 * current. Start finds the HUD under the main camera's root and attaches the handlers. Most
 * handlers only set public flags for other code to read, while medicine calls PlayerController
 * directly. In the other direction, up_select_weapon asks Update for one redraw of the pictures.
 */
#include "game/character/controller_button.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "game/character/elements_control_phone.h"
#include "game/character/player_controller.h"
#include "game/foundation/weapon_parameters.h"

namespace game {

// PunchKey is a held state, true between press and release, unlike the tap flags below.
void ControllerButton::OnPointerDown(const engine::PointerEvent&) { PunchKey = true; }

void ControllerButton::OnPointerUp(const engine::PointerEvent&) { PunchKey = false; }

void ControllerButton::PressJump() {
  if (!JumpKey) JumpKey = true;
}

// Each tap flips the stance, so one tap must reach this exactly once.
void ControllerButton::PressCrouch() { CrouchKey = !CrouchKey; }

// Raised here and not lowered here: the code that acts on the request has to reset it. The same
// holds for JumpKey and VehileUse.
void ControllerButton::PressSelectWeapon() { SelectWeapon = true; }

void ControllerButton::PressVehicleUse() { VehileUse = true; }

void ControllerButton::PressMedicine() {
  if (PlayerController_scr) PlayerController_scr->UseMedicine();
}

// A second way in, by number, to the same press methods. Medicine has no number here, and 2 or an
// unknown number does nothing.
void ControllerButton::Button_control(int id_button) {
  switch (id_button) {
    case 0: PressJump(); break;
    case 1: PressCrouch(); break;
    case 3: PressSelectWeapon(); break;
    case 4: PressVehicleUse(); break;
    default: break;
  }
}

// Call once per HUD: listeners are added without checking for earlier ones, and a second set would
// flip CrouchKey twice per tap, leaving it unchanged.
void ControllerButton::AttachHandlers(ElementsControlPhone& phone) {
  // Handlers hold a Ref: a HUD that outlives this entity (it sits on the camera rig) calls nothing.
  // They also act only while this component is on: every player entity's copy starts here before
  // the networked player switches the other players' copies off, and a tap on Medicine must not
  // spend a kit for each player in view.
  engine::Ref<ControllerButton> self(this);
  auto live = [](const engine::Ref<ControllerButton>& r) { return r && r->isActiveAndEnabled(); };
  // Capturing by reference is fine for bind, which is used only during this call. The listener
  // inside outlives the call, so it copies self, fn and live.
  auto bind = [&](engine::Button* b, void (ControllerButton::*fn)()) {
    if (!b) return;
    b->onClick.AddListener([self, fn, live] {
      if (live(self)) (self.Get()->*fn)();
    });
  };
  bind(phone.ButtonJump.Get(), &ControllerButton::PressJump);
  bind(phone.ButtonCrouch.Get(), &ControllerButton::PressCrouch);
  bind(phone.ButtonSelectWeapon.Get(), &ControllerButton::PressSelectWeapon);
  bind(phone.ButtonVehicleUse.Get(), &ControllerButton::PressVehicleUse);
  bind(phone.ButtonMedicine.Get(), &ControllerButton::PressMedicine);

  engine::GameObject* punch = phone.ButtonPunch.Get();
  if (!punch) return;
  // A Button on the punch object supplies both events, and the return below keeps the EventTrigger
  // route from being attached as well. The trigger is the fallback for an object without a Button.
  if (auto* b = punch->GetComponent<engine::Button>()) {
    b->onPointerDown.AddListener([self, live] {
      if (live(self)) self->OnPointerDown();
    });
    b->onPointerUp.AddListener([self] {
      if (self) self->OnPointerUp();  // a release always clears, so a hold never sticks
    });
    return;
  }
  auto* trigger = punch->GetComponent<engine::EventTrigger>();
  if (!trigger) trigger = punch->AddComponent<engine::EventTrigger>();
  trigger->AddListener(engine::EventTrigger::Type::PointerDown, [self, live](const engine::PointerEvent& e) {
    if (live(self)) self->OnPointerDown(e);
  });
  trigger->AddListener(engine::EventTrigger::Type::PointerUp, [self](const engine::PointerEvent& e) {
    if (self) self->OnPointerUp(e);
  });
}

void ControllerButton::Start() {
  PlayerController_scr = gameObject()->GetComponent<PlayerController>();
  if (engine::GameObject* camera = world().MainCamera()) {
    engine::GameObject* rig = camera->transform().root()->gameObject();
    hudRoot_ = rig;
    ElementsControlPhone phone = PhoneControlsByName(rig);
    AttachHandlers(phone);
  }
  // Requests the first redraw, so the pictures match the weapon from the first Update onward.
  up_select_weapon = true;
}

void ControllerButton::Update() {
  // Redraws happen on request only: code that changes the weapon must raise up_select_weapon for
  // the pictures to follow.
  if (!PlayerController_scr || !up_select_weapon) return;
  RefreshWeaponPictures();
}

// Looks the images up again on each redraw and skips those it cannot find. The request is cleared
// either way, so a later HUD needs it raised again.
void ControllerButton::RefreshWeaponPictures() {
  engine::GameObject* hud = hudRoot_.Get();
  engine::Image* icon = nullptr;
  engine::Image* punch = nullptr;
  if (hud) {
    if (engine::Transform* t = hud->transform().FindDeep("ImageIconWeapon")) icon = t->gameObject()->GetComponent<engine::Image>();
    if (engine::Transform* t = hud->transform().FindDeep("ButtonPunch")) punch = t->gameObject()->GetComponent<engine::Image>();
  }
  const engine::Resources& res = world().resources();
  auto sprite = [&](std::string_view path) {
    const engine::Sprite* s = engine::FindSprite(res, path);
    // A path with no sprite gives an empty one, so the previous weapon's picture is not left
    // showing.
    return s ? *s : engine::Sprite{};
  };
  PlayerController* pc = PlayerController_scr.Get();
  WeaponParameters* weapon = pc->WeaponParameters_scr.Get();
  // Both a nonzero slot and its parameters are needed, since the icon comes from the parameters;
  // otherwise the unarmed pictures are used.
  if (pc->IDWeapon != 0 && weapon) {
    if (icon) icon->sprite = weapon->IconWeaponVector;
    if (punch) punch->sprite = sprite("Sprites/SpriteButtonHitWeapon");
  } else {
    if (icon) icon->sprite = sprite("Sprites/SpriteIconWeaponHant");
    if (punch) punch->sprite = sprite("Sprites/SpriteButtonHitHant");
  }
  // Must follow the sprite assignment, because the native size is taken from the current sprite.
  if (icon) icon->SetNativeSize();
  up_select_weapon = false;
}

}  // namespace game
