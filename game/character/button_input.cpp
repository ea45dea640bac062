/*
 * Turns pointer presses on its object into a value that can be polled, through two listeners on
 * the object's EventTrigger.
 */
#include "game/character/button_input.h"

#include "engine/core/game_object.h"
#include "engine/ui/event_trigger.h"

namespace game {

void ButtonInput::OnPointerDown(const engine::PointerEvent&) { InputButton = 1; }

void ButtonInput::OnPointerUp(const engine::PointerEvent&) { InputButton = 0; }

void ButtonInput::Start() {
  // Keeps a repeated Start from adding the listeners twice.
  if (attached_) return;
  auto* trigger = gameObject()->GetComponent<engine::EventTrigger>();
  if (!trigger) trigger = gameObject()->AddComponent<engine::EventTrigger>();
  // The trigger holds the listeners and can outlive this component, so they test a Ref instead of
  // using a bare pointer.
  engine::Ref<ButtonInput> self(this);
  trigger->AddListener(engine::EventTrigger::Type::PointerDown, [self](const engine::PointerEvent& e) {
    if (self) self->OnPointerDown(e);
  });
  trigger->AddListener(engine::EventTrigger::Type::PointerUp, [self](const engine::PointerEvent& e) {
    if (self) self->OnPointerUp(e);
  });
  attached_ = true;
}

}  // namespace game
