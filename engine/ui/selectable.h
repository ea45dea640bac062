#pragma once
// Selectable: the common part of the interactive controls (Button, Slider, InputField, Dropdown,
// Scrollbar). interactable false, or a CanvasGroup above with interactable false, makes the
// control ignore pointer events and automation (it still blocks the pointer from what is behind).
// targetGraphic is the picture that shows the control (its colour is the control's colour in the
// scene; the renderer may tint it while pressed()).
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Graphic;

class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;

  // interactable, enabled, active and not blocked by a canvas group.
  bool IsInteractable() const;
  // A pointer is down on this control.
  bool pressed() const { return pressCount_ > 0; }

 protected:
  void NotePress() { ++pressCount_; }
  void NoteRelease() {
    if (pressCount_ > 0) --pressCount_;
  }
  void ClearPresses() { pressCount_ = 0; }

 private:
  int pressCount_ = 0;
};

}  // namespace engine
