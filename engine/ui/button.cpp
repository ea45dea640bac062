/*
 * Turns pointer events and Press() calls into event runs, noting each press or release before its
 * handlers run.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  NotePress();
  onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEvent&) {
  // Tests pressed() rather than IsInteractable(), so a hold can still end after interaction is
  // turned off.
  if (!pressed()) return;
  NoteRelease();
  onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnDisable() {
  if (!pressed()) return;
  ClearPresses();
  onPointerUp.Invoke();
}

}  // namespace engine
