// The on-foot button flags and the vehicle panel's hold buttons, pressed through the UI controls.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/character/player_controller.h"
#include "game/foundation/weapon_parameters.h"
#include "game/character/button_input.h"
#include "game/character/controller_button.h"
#include "game/character/elements_control_phone.h"

namespace {

using game::ControllerButton;

struct Flags {
  bool jump, crouch, select, vehicle;
};

Flags Of(const ControllerButton& b) { return {b.JumpKey, b.CrouchKey, b.SelectWeapon, b.VehileUse}; }

TEST(ControllerButton, ButtonNumbersSetTheirFlags) {
  struct Case {
    std::vector<int> presses;
    Flags expected;
  };
  const Case cases[] = {
      {{0}, {true, false, false, false}},
      {{0, 0}, {true, false, false, false}},  // a second Jump while latched changes nothing
      {{1}, {false, true, false, false}},
      {{1, 1}, {false, false, false, false}},  // two Crouch presses leave the person standing
      {{3}, {false, false, true, false}},
      {{4}, {false, false, false, true}},
      {{2, 5, -1, 99}, {false, false, false, false}},  // other numbers do nothing
  };
  engine::World world;
  for (const Case& c : cases) {
    // A new entity for each case, because the flags latch and would otherwise leak from one case
    // into the next.
    auto* b = world.CreateObject("Player")->AddComponent<ControllerButton>();
    for (int id : c.presses) b->Button_control(id);
    Flags f = Of(*b);
    EXPECT_EQ(f.jump, c.expected.jump);
    EXPECT_EQ(f.crouch, c.expected.crouch);
    EXPECT_EQ(f.select, c.expected.select);
    EXPECT_EQ(f.vehicle, c.expected.vehicle);
  }
}

// The HUD's phone controls under the camera rig, found by name at start-up.
struct Hud : ::testing::Test {
  // Declared before rig because members are initialised in order and rig's initialiser already
  // calls the world.
  engine::World world;
  engine::GameObject* rig = world.CreateObject("CameraRig");
  ControllerButton* buttons = nullptr;

  engine::Button* MakeButton(const char* name) {
    return world.CreateObject(name, rig)->AddComponent<engine::Button>();
  }
  // The order matters: the tagged camera and the named controls must stand under the rig before
  // the first frame, when the player's component looks them up and attaches its handlers. A
  // control created later would miss that pass.
  void SetUp() override {
    world.CreateObject("Main Camera", rig)->SetTag("MainCamera");
    for (const char* n : {"ButtonJump", "ButtonCrouch", "ButtonSelectWeapon", "ButtonVehicleUse", "ButtonMedicine"}) {
      MakeButton(n);
    }
    world.CreateObject("ButtonPunch", rig)->AddComponent<engine::EventTrigger>();
    buttons = world.CreateObject("Player 1")->AddComponent<ControllerButton>();
    world.Frame(0.02f);  // Start attaches the handlers
  }
  // Find gives the transform of the named child; the name must be one made in SetUp, as the result
  // is used without a null check.
  engine::Button* Get(const char* name) { return rig->transform().Find(name)->gameObject()->GetComponent<engine::Button>(); }
};

TEST_F(Hud, TapsOnThePhoneControlsSetTheFlags) {
  // Still set after the first frame here, with no PlayerController and no weapon picture; the
  // picture test below has both and sees it cleared.
  EXPECT_TRUE(buttons->up_select_weapon);
  Get("ButtonJump")->Press();
  Get("ButtonCrouch")->Press();
  Get("ButtonSelectWeapon")->Press();
  Get("ButtonVehicleUse")->Press();
  Get("ButtonMedicine")->Press();  // no character on this entity: nothing to heal, nothing breaks
  EXPECT_TRUE(buttons->JumpKey);
  EXPECT_TRUE(buttons->CrouchKey);
  EXPECT_TRUE(buttons->SelectWeapon);
  EXPECT_TRUE(buttons->VehileUse);
  // The second tap goes through the same toggle as button number 1, so the person stands again.
  Get("ButtonCrouch")->Press();
  EXPECT_FALSE(buttons->CrouchKey);
}

TEST_F(Hud, PunchIsHeldFromPointerDownToPointerUpWherever) {
  auto* punch = rig->transform().Find("ButtonPunch")->gameObject()->GetComponent<engine::EventTrigger>();
  engine::PointerEvent down;
  punch->OnPointerDown(down);
  EXPECT_TRUE(buttons->PunchKey);
  engine::PointerEvent up;
  up.position = {5000, 5000};  // released far outside the button
  // The release goes to the trigger that took the press, so its position does not matter and the
  // punch cannot stick.
  punch->OnPointerUp(up);
  EXPECT_FALSE(buttons->PunchKey);
}

TEST_F(Hud, OnlyTheEnabledCopyActsOnATap) {
  // Another player's entity: its buttons start like ours, then the networked player turns them off.
  auto* theirs = world.CreateObject("Player 2")->AddComponent<ControllerButton>();
  // This frame lets the second copy start and attach to the same buttons; disabled any earlier, it
  // might have no handler to test.
  world.Frame(0.02f);
  theirs->SetEnabled(false);
  Get("ButtonJump")->Press();
  EXPECT_TRUE(buttons->JumpKey);
  EXPECT_FALSE(theirs->JumpKey);
}

TEST_F(Hud, HandlersOfADestroyedPlayerDoNothing) {
  world.Destroy(buttons->gameObject());
  // The frame runs between the destruction and the tap so that removal deferred to a frame is
  // finished too.
  world.Frame(0.02f);
  Get("ButtonJump")->Press();  // the HUD outlives the entity
  // No state is left to compare; the test passes when the tap returns without a crash.
  SUCCEED();
}

TEST(ControllerButton, WeaponPicturesFollowTheCarriedWeaponWhenAsked) {
  engine::World world;
  engine::Resources& res = world.resources();
  // The fist sprites are registered before the player starts, because the first frame already
  // shows them and clears up_select_weapon.
  engine::RegisterSprite(res, "Sprites/SpriteButtonHitWeapon", {"trigger", {160, 160}});
  engine::RegisterSprite(res, "Sprites/SpriteButtonHitHant", {"fist", {160, 160}});
  engine::RegisterSprite(res, "Sprites/SpriteIconWeaponHant", {"fists", {128, 64}});
  engine::GameObject* rig = world.CreateObject("CameraRig");
  world.CreateObject("Main Camera", rig)->SetTag("MainCamera");
  auto* icon = world.CreateObject("ImageIconWeapon", rig)->AddComponent<engine::Image>();
  engine::GameObject* punchObj = world.CreateObject("ButtonPunch", rig);
  auto* punch = punchObj->AddComponent<engine::Image>();
  punchObj->AddComponent<engine::EventTrigger>();
  engine::GameObject* player = world.CreateObject("Player 1");
  auto* pc = player->AddComponent<game::PlayerController>();
  pc->SetEnabled(false);  // only its weapon fields are read
  auto* buttons = player->AddComponent<ControllerButton>();
  world.Frame(0.02f);
  EXPECT_EQ(icon->sprite.name, "fists");
  EXPECT_EQ(punch->sprite.name, "fist");
  EXPECT_FALSE(buttons->up_select_weapon);

  // The gun carries its own icon, so no sprite is registered for it; the punch button takes the
  // registered trigger picture instead.
  auto* gun = world.CreateObject("weapon_0_1")->AddComponent<game::WeaponParameters>();
  gun->IconWeaponVector = {"Glock17Vector", {128, 64}};
  pc->WeaponParameters_scr = gun;
  pc->IDWeapon = 1;
  world.Frame(0.02f);
  EXPECT_EQ(icon->sprite.name, "fists");  // nothing changes until the weapon change asks
  // The flag is a one-shot request: the next frame swaps both pictures and clears it, so a weapon
  // change has to set it again.
  buttons->up_select_weapon = true;
  world.Frame(0.02f);
  EXPECT_EQ(icon->sprite.name, "Glock17Vector");
  EXPECT_EQ(punch->sprite.name, "trigger");
  EXPECT_FALSE(buttons->up_select_weapon);
}

TEST(ButtonInput, AHoldButtonReadsOneWhileHeldAndExactlyZeroAfter) {
  engine::World world;
  engine::GameObject* gas = world.CreateObject("ButtonGas");
  auto* input = gas->AddComponent<game::ButtonInput>();
  world.Frame(0.02f);
  // The test adds no EventTrigger itself, so ButtonInput must have provided one by the end of the
  // first frame.
  auto* trigger = gas->GetComponent<engine::EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  trigger->OnPointerDown({});
  world.Frame(0.02f);
  EXPECT_EQ(input->InputButton, 1.0f);
  trigger->OnPointerUp({});
  world.Frame(0.02f);
  EXPECT_EQ(input->InputButton, 0.0f);
  input->OnPointerDown();
  EXPECT_EQ(input->InputButton, 1.0f);
  input->OnPointerUp();
  EXPECT_EQ(input->InputButton, 0.0f);
}

TEST(ElementsControlPhone, ControlsAreFoundByTheirNamesAndMissingOnesStayNull) {
  engine::World world;
  engine::GameObject* hud = world.CreateObject("HUD");
  world.CreateObject("ButtonJump", hud)->AddComponent<engine::Button>();
  // The gas button sits one level deeper than the jump button, so the search has to go below the
  // direct children of the HUD.
  world.CreateObject("ButtonGas", world.CreateObject("PanelVehicle", hud))->AddComponent<game::ButtonInput>();
  // No frame is run first: both lookups work on the object tree alone.
  game::ElementsControlPhone phone = game::PhoneControlsByName(hud);
  game::ControlVehicle car = game::VehicleControlsByName(hud);
  EXPECT_TRUE(phone.ButtonJump);
  EXPECT_FALSE(phone.ButtonCrouch);
  EXPECT_TRUE(car.ButtonGas);
  EXPECT_FALSE(car.ButtonBreak);
}

}  // namespace
