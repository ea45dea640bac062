/*
 * Finds UI objects by name and either sends them pointer events or sets their value directly.
 * Press and Hold find their object through FindPressable and use pointer ids obtained from the
 * EventSystem, while the setters for text, sliders, joysticks and drop-downs reach the component
 * itself. Hold stores its pointer id under the name and Release takes it out again, so a Release
 * without an earlier Hold fails. Objects are looked up anew on each call; between calls the class
 * keeps ids, not object pointers.
 */
#include "engine/app/ui_automation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_query.h"

namespace engine {

namespace {

bool AnyInteractable(GameObject* o) {
  bool any = false;
  for (auto& c : o->components()) {
    if (auto* s = dynamic_cast<Selectable*>(c.get())) {
      if (s->IsInteractable()) return true;
      any = true;
    }
  }
  return !any;  // objects without Selectables (EventTrigger, Joystick) are always "interactable"
}

}  // namespace

UiAutomation& UiAutomation::Of(World& world) { return ServiceOf<UiAutomation>(world); }

EventSystem& UiAutomation::events() { return EventSystem::Install(world_); }

GameObject* UiAutomation::FindPressable(std::string_view name, const char* what) {
  GameObject* found = nullptr;
  for (const auto& o : world_.AllObjects()) {
    if (o->destroyPending() || !o->activeInHierarchy() || o->name() != name) continue;
    // A namesake that cannot be pressed is passed over, but the search ends at the first that can:
    // if that one is not interactable, the call fails without trying a later one.
    if (EventSystem::CanPress(o.get())) {
      found = o.get();
      break;
    }
  }
  if (!found) {
    log::Warning("UI: no active object \"" + std::string(name) + "\" to " + what);
    return nullptr;
  }
  if (!AnyInteractable(found)) {
    log::Warning("UI: \"" + std::string(name) + "\" is not interactable");
    return nullptr;
  }
  return found;
}

bool UiAutomation::Press(std::string_view name) {
  GameObject* o = FindPressable(name, "press");
  if (!o) return false;
  EventSystem& es = events();
  const int id = es.NewPointerId();
  es.PointerDownOn(id, o, ScreenRectOf(o).center());
  es.PointerUpOn(id, es.ClickTarget(id));
  return true;
}

bool UiAutomation::Hold(std::string_view name) {
  GameObject* o = FindPressable(name, "hold");
  if (!o) return false;
  EventSystem& es = events();
  // Holding a name again first lifts the old pointer where it is; merely overwriting its id would
  // leave it down with no way to release it by name.
  if (auto it = holds_.find(name); it != holds_.end()) es.PointerUp(it->second, es.PointerPosition(it->second));
  const int id = es.NewPointerId();
  holds_[std::string(name)] = id;
  es.PointerDownOn(id, o, ScreenRectOf(o).center());
  return true;
}

bool UiAutomation::Release(std::string_view name) {
  auto it = holds_.find(name);
  if (it == holds_.end()) {
    log::Warning("UI: \"" + std::string(name) + "\" is not held");
    return false;
  }
  const int id = it->second;
  // The id is copied and the entry removed before any event goes out, so a handler that changes
  // holds_, for instance by unloading the scene, does not upset this call.
  holds_.erase(it);
  EventSystem& es = events();
  if (!es.pointerDown(id)) return false;
  GameObject* click = es.ClickTarget(id);
  // If the target is gone or was hidden during the hold, the pointer is still lifted, but with
  // nothing to click.
  const bool stillThere = click && click->activeInHierarchy();
  es.PointerUpOn(id, stillThere ? click : nullptr);
  return true;
}

bool UiAutomation::SetText(std::string_view name, std::string_view text) {
  if (auto* f = FindUiObject<InputField>(world_, name)) {
    if (!f->IsInteractable()) {
      log::Warning("UI: \"" + std::string(name) + "\" is not interactable");
      return false;
    }
    // The text is set between activation and deactivation so that it passes as a complete edit,
    // and the event system then drops its focus on the field.
    f->Activate();
    f->SetText(text);
    f->Deactivate();
    events().Unfocus(f);
    return true;
  }
  if (auto* t = FindUiObject<Text>(world_, name)) {
    t->text = std::string(text);
    return true;
  }
  log::Warning("UI: no active input field \"" + std::string(name) + "\"");
  return false;
}

bool UiAutomation::SetSliderValue(std::string_view name, float value) {
  auto* s = FindUiObject<Slider>(world_, name);
  if (!s || !s->IsInteractable()) {
    log::Warning("UI: no active, interactable slider \"" + std::string(name) + "\"");
    return false;
  }
  s->SetValue(value);
  return true;
}

bool UiAutomation::SetJoystick(std::string_view name, Vec2 deflection) {
  // The stick keeps a scripted deflection even while hidden (the game reads it regardless).
  for (const auto& o : world_.AllObjects()) {
    if (o->destroyPending() || o->name() != name) continue;
    if (auto* j = o->GetComponent<Joystick>()) {
      j->SetDeflection(deflection);
      return true;
    }
  }
  log::Warning("UI: no joystick \"" + std::string(name) + "\"");
  return false;
}

bool UiAutomation::SelectOption(std::string_view name, int index) {
  auto* d = FindUiObject<Dropdown>(world_, name);
  if (!d || !d->IsInteractable()) {
    log::Warning("UI: no active, interactable drop-down \"" + std::string(name) + "\"");
    return false;
  }
  // With three options, 0 to 2 are accepted.
  if (index < 0 || index >= static_cast<int>(d->options.size())) {
    log::Warning("UI: drop-down \"" + std::string(name) + "\" has no option " + std::to_string(index));
    return false;
  }
  d->SetValue(index);
  return true;
}

}  // namespace engine
