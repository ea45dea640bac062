#pragma once
// Button: a tap control. onClick runs on a click (pointer down and up on the button) or on
// Press() (automation, key bindings). onPointerDown / onPointerUp run at the pointer's edges, for
// hold-to-act buttons (punch, fire, throttle); a button that is hidden or disabled while held runs
// onPointerUp then, so a hold never sticks. Nothing runs while the button is not interactable.
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  UiEvent<> onClick;
  UiEvent<> onPointerDown;
  UiEvent<> onPointerUp;

  // A click from code; false when not interactable.
  bool Press();

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;
};

}  // namespace engine
