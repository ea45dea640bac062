/*
 * Passes pointer events on to listener lists and counts held presses, so two fingers need two
 * releases before held() is false. Disabling it while held clears the count and sends a single
 * pointer-up.
 */
#include "engine/ui/event_trigger.h"

namespace engine {

int EventTrigger::AddListener(Type type, UiEvent<const PointerEvent&>::Listener fn) {
  switch (type) {
    case Type::PointerDown: return pointerDown.AddListener(std::move(fn));
    case Type::PointerUp: return pointerUp.AddListener(std::move(fn));
    case Type::PointerClick: return pointerClick.AddListener(std::move(fn));
  }
  return 0;
}

void EventTrigger::OnPointerDown(const PointerEvent& e) {
  ++held_;
  pointerDown.Invoke(e);
}

void EventTrigger::OnPointerUp(const PointerEvent& e) {
  // Drops a release that OnDisable has already reported.
  if (held_ == 0) return;
  --held_;
  pointerUp.Invoke(e);
}

void EventTrigger::OnPointerClick(const PointerEvent& e) { pointerClick.Invoke(e); }

void EventTrigger::OnDisable() {
  if (held_ == 0) return;
  held_ = 0;
  PointerEvent e;
  e.pointerId = kAutomationPointerId;
  e.target = gameObject();
  pointerUp.Invoke(e);
}

}  // namespace engine
