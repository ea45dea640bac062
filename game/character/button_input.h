#pragma once
// ButtonInput: a hold button of the vehicle panel (left, right, brake, gas, hand brake).
// InputButton reads 1 while the button is held and exactly 0 from the frame it is released.
//
// Start adds a pointer-down and a pointer-up listener to the EventTrigger on its object (adding
// the trigger when there is none), so the button works with whatever pointer the HUD routes to
// it; OnPointerDown / OnPointerUp do the same from code.
#include "engine/core/component.h"
#include "engine/ui/pointer.h"

namespace game {

class ButtonInput : public engine::Component {
 public:
  float InputButton = 0;

  void OnPointerDown(const engine::PointerEvent& event = {});
  void OnPointerUp(const engine::PointerEvent& event = {});

  void Start() override;

 private:
  bool attached_ = false;
};

}  // namespace game
