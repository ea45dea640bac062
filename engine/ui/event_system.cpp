/*
 * Turns mouse and touch input into handler calls on UI objects. A press stores an entry in
 * pointers_ with the objects that will get its release, click and drag; later moves and the
 * release use those stored objects instead of searching again, except that a click also needs a
 * matching hit at release. focused_ is the text field that receives typed text and editing keys: a
 * completed click sets it and a press elsewhere clears it.
 */
#include "engine/ui/event_system.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/joystick.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_query.h"

namespace engine {

namespace {

// The handlers of kind T on one object (active, enabled components only).
template <class T>
std::vector<T*> HandlersOn(GameObject* o) {
  std::vector<T*> out;
  if (!o || o->destroyPending() || !o->activeInHierarchy()) return out;
  for (auto& c : o->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

// The nearest object, from `from` up through its parents, with a handler of kind T.
template <class T>
GameObject* FindHandler(GameObject* from) {
  // An object whose matching handlers are all disabled is passed over, so the event goes to a
  // parent.
  for (GameObject* o = from; o; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr) {
    if (!HandlersOn<T>(o).empty()) return o;
  }
  return nullptr;
}

// The event is taken by value, so setting its target does not alter the caller's copy, which
// Finish reuses for several deliveries.
template <class T, class Fn>
bool Deliver(GameObject* o, PointerEvent e, Fn&& fn) {
  auto handlers = HandlersOn<T>(o);
  e.target = o;
  for (T* h : handlers) fn(h, e);
  return !handlers.empty();
}

PointerEvent MakeEvent(int id, Vec2 pos, Vec2 delta, Vec2 press) {
  PointerEvent e;
  e.pointerId = id;
  e.position = pos;
  e.delta = delta;
  e.pressPosition = press;
  return e;
}

GameObject* HitObject(const World& w, Vec2 p) {
  Graphic* g = Raycast(w, p);
  return g ? g->gameObject() : nullptr;
}

}  // namespace

EventSystem& EventSystem::Install(World& world) {
  if (auto* s = world.GetSystem<EventSystem>()) return *s;
  return *world.AddSystem(std::make_unique<EventSystem>(world));
}

// --- the frame ---

void EventSystem::FrameStart(World& world) {
  const Input& in = world.input();
  Vec2 mouse = in.pointerPosition();
  bool mouseKnown = pointers_.count(kMousePointerId) > 0;
  // A locked cursor turns the camera; its position means nothing, so its button presses no UI.
  if (in.GetKeyDown("Mouse0") && !mouseKnown && !in.cursorLocked()) PointerDown(kMousePointerId, mouse);
  // In the frame of the press the position has not changed, so PointerMove returns at once.
  if (pointers_.count(kMousePointerId)) PointerMove(kMousePointerId, mouse);
  // The second test releases a mouse pointer whose button is no longer held although no key-up was
  // reported. PointerUp ignores an id that is not down.
  if (in.GetKeyUp("Mouse0") || (!in.GetKey("Mouse0") && pointers_.count(kMousePointerId))) {
    PointerUp(kMousePointerId, mouse);
  }

  std::vector<int> seen;
  for (const Touch& t : in.touches()) {
    seen.push_back(t.id);
    bool known = pointers_.count(t.id) > 0;
    switch (t.phase) {
      case Touch::Phase::Began:
        if (!known) PointerDown(t.id, t.position);
        break;
      case Touch::Phase::Moved:
      case Touch::Phase::Stationary:
        if (known) PointerMove(t.id, t.position);
        break;
      case Touch::Phase::Ended:
        if (known) PointerUp(t.id, t.position);
        break;
    }
  }
  // Ids are gathered first because PointerUp erases from pointers_, which would break the loop
  // over it.
  std::vector<int> vanished;
  for (auto& [id, p] : pointers_) {
    if (id < 0) continue;  // the mouse and automation pointers are not touches
    bool present = false;
    for (int s : seen) present = present || s == id;
    if (!present) vanished.push_back(id);
  }
  for (int id : vanished) PointerUp(id, pointers_[id].position);

  // Keys are handled after the pointers, so a press that moves the focus this frame takes effect
  // before Backspace or Return.
  if (InputField* f = focused_.Get()) {
    if (!f->isFocused() || !f->isActiveAndEnabled()) {
      focused_.Reset();
    } else {
      if (in.GetKeyDown("Backspace")) f->Backspace();
      if (in.GetKeyDown("Return") || in.GetKeyDown("Enter")) {
        f->Submit();
        focused_.Reset();
      }
    }
  }
}

void EventSystem::SceneUnloading(World&) {
  // Held pointers are dropped without release events. A finger still down afterwards has no entry,
  // so its moves and its end are ignored until a new press.
  pointers_.clear();
  focused_.Reset();
}

// --- pointers ---

void EventSystem::FocusFor(GameObject* clickTarget) {
  InputField* f = focused_.Get();
  // A null clickTarget, from a press on nothing clickable, ends the edit too.
  if (f && f->gameObject() != clickTarget) {
    f->Deactivate();
    focused_.Reset();
  }
}

void EventSystem::Begin(int id, Pointer& p, GameObject* hit, Vec2 position) {
  p.position = p.pressPosition = position;
  // The three searches are separate and can end on different objects: a press on a control inside
  // a draggable container can give the control as click target and the container as drag target.
  p.press = FindHandler<PointerDownHandler>(hit);
  p.click = FindHandler<PointerClickHandler>(hit);
  p.drag = FindHandler<DragHandler>(hit);
  // The old field is deactivated before any handler of this press runs.
  FocusFor(p.click.Get());
  if (GameObject* d = p.drag.Get()) {
    Deliver<DragHandler>(d, MakeEvent(id, position, Vec2(0), position),
                         [](DragHandler* h, const PointerEvent& e) { h->OnInitializePotentialDrag(e); });
  }
  if (GameObject* o = p.press.Get()) {
    Deliver<PointerDownHandler>(o, MakeEvent(id, position, Vec2(0), position),
                                [](PointerDownHandler* h, const PointerEvent& e) { h->OnPointerDown(e); });
  }
}

void EventSystem::PointerDown(int id, Vec2 position) {
  // An id that is already down is released first, so its earlier press still gets its matching
  // release.
  if (pointers_.count(id)) PointerUp(id, pointers_[id].position);
  // An open drop-down list sits above everything and takes the next press.
  for (Dropdown* d : Dropdown::OpenLists(world_)) {
    // Read before Hide, because OptionAt returns -1 once the list is closed. SetValue comes last,
    // so its listeners find the list closed.
    int option = d->OptionAt(position);
    d->Hide();
    if (option >= 0) d->SetValue(option);
    // No entry was made, so the later moves and release of this id do nothing.
    return;
  }
  Pointer& p = pointers_[id];
  Begin(id, p, HitObject(world_, position), position);
}

void EventSystem::PointerMove(int id, Vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  Vec2 delta = position - p.position;
  if (delta == Vec2(0)) return;
  p.position = position;
  GameObject* drag = p.drag.Get();
  if (!drag) return;
  if (!p.dragging) {
    bool threshold = false;
    for (DragHandler* h : HandlersOn<DragHandler>(drag)) threshold = threshold || h->UseDragThreshold();
    Vec2 moved = position - p.pressPosition;
    // Squares are compared to avoid a root. A move of (6, 8) gives 100, which is not below 10 *
    // 10, so the drag starts. One handler that wants the threshold is enough to apply it.
    if (threshold && moved.x * moved.x + moved.y * moved.y < kDragThreshold * kDragThreshold) return;
    // When another object takes over the drag, the pressed one gets its release now; clearing
    // press keeps Finish from sending a second.
    if (GameObject* press = p.press.Get(); press && press != drag) {
      Deliver<PointerUpHandler>(press, MakeEvent(id, position, delta, p.pressPosition),
                                [](PointerUpHandler* h, const PointerEvent& e) { h->OnPointerUp(e); });
      p.press.Reset();
    }
    // A drag cancels the click unless the dragged object is itself the click target.
    if (p.click.Get() != drag) p.eligibleForClick = false;
    p.dragging = true;
    // The first drag step carries the whole way from the press, so what is dragged keeps up
    // with the finger instead of losing the threshold distance.
    delta = moved;
    Deliver<DragHandler>(drag, MakeEvent(id, position, delta, p.pressPosition),
                         [](DragHandler* h, const PointerEvent& e) { h->OnBeginDrag(e); });
  }
  Deliver<DragHandler>(drag, MakeEvent(id, position, delta, p.pressPosition),
                       [](DragHandler* h, const PointerEvent& e) { h->OnDrag(e); });
}

void EventSystem::Finish(int id, Pointer& p, GameObject* clickHit) {
  PointerEvent e = MakeEvent(id, p.position, Vec2(0), p.pressPosition);
  if (GameObject* press = p.press.Get()) {
    Deliver<PointerUpHandler>(press, e, [](PointerUpHandler* h, const PointerEvent& ev) { h->OnPointerUp(ev); });
  }
  GameObject* click = p.click.Get();
  // The release must resolve to the same click target as the press, so letting go over another
  // control clicks neither.
  if (p.eligibleForClick && click && click == clickHit) {
    Deliver<PointerClickHandler>(click, e, [](PointerClickHandler* h, const PointerEvent& ev) { h->OnPointerClick(ev); });
    // Checked after the click handlers, since the field must report itself focused by then.
    if (InputField* f = click->GetComponent<InputField>(); f && f->isFocused()) focused_ = f;
  }
  if (GameObject* drag = p.drag.Get(); drag && p.dragging) {
    Deliver<DragHandler>(drag, e, [](DragHandler* h, const PointerEvent& ev) { h->OnEndDrag(ev); });
  }
}

void EventSystem::PointerUp(int id, Vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // The last move comes first, so a drag reaches the release point, and a jump past the threshold
  // can still start a drag and cancel the click.
  PointerMove(id, position);
  // The entry is copied and erased before the handlers run, so a handler that calls back in finds
  // this pointer up and can change pointers_ without disturbing p.
  Pointer p = it->second;
  pointers_.erase(it);
  Finish(id, p, FindHandler<PointerClickHandler>(HitObject(world_, position)));
}

bool EventSystem::CanPress(GameObject* o) {
  return FindHandler<PointerClickHandler>(o) || FindHandler<PointerDownHandler>(o);
}

void EventSystem::PointerDownOn(int id, GameObject* target, Vec2 position) {
  // Skips the hit test, the open drop-down lists and the release of an earlier press, so it
  // expects an id that is not down, such as one from NewPointerId.
  Begin(id, pointers_[id], target, position);
}

GameObject* EventSystem::ClickTarget(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.click.Get();
}

void EventSystem::PointerUpOn(int id, GameObject* clickHit) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Unlike PointerUp, this makes no final move and takes the click object from the caller.
  Pointer p = it->second;
  pointers_.erase(it);
  Finish(id, p, clickHit);
}

Vec2 EventSystem::PointerPosition(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? Vec2(0) : it->second.position;
}

void EventSystem::Unfocus(InputField* field) {
  if (focused_.Get() == field) focused_.Reset();
}

bool EventSystem::Tap(Vec2 position) {
  // These ids are negative, so the vanished-touch pass in FrameStart leaves them alone.
  const int id = NewPointerId();
  PointerDown(id, position);
  // Read before the release, which erases the entry.
  bool hit = pointers_[id].press || pointers_[id].click;
  PointerUp(id, position);
  return hit;
}

void EventSystem::TypeText(std::string_view typed) {
  if (InputField* f = focused_.Get()) f->InsertText(typed);
}

}  // namespace engine
