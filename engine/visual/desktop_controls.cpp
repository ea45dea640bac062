/*
 * Plays keyboard and mouse input into the on-screen controls, which are looked up by name.
 * FrameStart does the two sticks first, then the tap buttons, then the punch hold. Three flags
 * carry over between frames what the keys are driving, so the keys let go only of what they took.
 */
#include "engine/visual/desktop_controls.h"

#include <memory>

#include "engine/app/ui_automation.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/joystick.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_query.h"

namespace engine {

namespace {

// Shown, and interactable if it is a control.
bool Pressable(const World& world, const char* name) {
  if (!FindUiObject<Graphic>(world, name)) return false;
  const Selectable* s = FindUiObject<Selectable>(world, name);
  return !s || s->IsInteractable();
}

}  // namespace

DesktopControls& DesktopControls::Install(World& world) {
  if (auto* c = world.GetSystem<DesktopControls>()) return *c;
  return *world.AddSystem(std::make_unique<DesktopControls>());
}

void DesktopControls::Stick(World& world, const char* name, Vec2 d, bool& driving) {
  // In the first frame without input `driving` is still set, so that call writes the zero
  // deflection and clears the flag; the calls after it return early.
  bool active = glm::dot(d, d) > 0;
  if (!active && !driving) return;  // leave fingers and scripts alone
  if (Joystick* j = FindUiObject<Joystick>(world, name)) j->SetDeflection(d);
  driving = active;
}

void DesktopControls::FrameStart(World& world) {
  EventSystem* es = world.GetSystem<EventSystem>();
  const Input& in = world.input();
  if (es && es->focusedField()) return;

  Stick(world, "MoveJoystick", bindings.MoveAxis(in), moveDriven_);
  Stick(world, "RotationJoystick", bindings.LookAxis(in, mouseLookScale), lookDriven_);
  // The sticks work without an event system; the buttons below are skipped.
  if (!es) return;

  const struct {
    const char* action;
    const char* button;
  } taps[] = {{"Jump", "ButtonJump"}, {"Crouch", "ButtonCrouch"}, {"Weapon", "ButtonSelectWeapon"},
              {"Vehicle", "ButtonVehicleUse"}, {"Medicine", "ButtonMedicine"}};
  for (const auto& t : taps) {
    if (bindings.Down(in, t.action) && Pressable(world, t.button)) UiAutomation::Of(world).Press(t.button);
  }

  if (!punchHeld_ && bindings.Down(in, "Punch")) {
    bool onUi = !in.cursorLocked() && Raycast(world, in.pointerPosition()) != nullptr;
    // Hold's result is what gets remembered, so a hold that failed is not released later.
    if (!onUi && Pressable(world, "ButtonPunch")) punchHeld_ = UiAutomation::Of(world).Hold("ButtonPunch");
  } else if (punchHeld_ && !bindings.Held(in, "Punch")) {
    UiAutomation::Of(world).Release("ButtonPunch");
    punchHeld_ = false;
  }
}

void DesktopControls::SceneUnloading(World&) { moveDriven_ = lookDriven_ = punchHeld_ = false; }

}  // namespace engine
