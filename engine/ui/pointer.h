#pragma once
// Pointer events and the handler interfaces a UI component implements to receive them.
//
// The event system (event_system.h) raycasts the topmost graphic under a pointer, then delivers
// each kind of event to the nearest object, from the hit object up through its parents, that has
// an active, enabled component implementing that kind's interface (every such component on that
// object gets it). So a Text label inside a Button passes the click to the Button, and a drag on a
// server-list entry goes up to the ScrollRect that holds the list.
//
//   down   when the pointer goes down
//   up     when it goes up, to the object that got the down, wherever the pointer is by then
//   click  on up, when the object that would take a click under the release point is the one that
//          would have taken it at the press, and no drag stole the press
//   drag   begin / drag / end while a held pointer moves (after a 10 px threshold, unless the
//          handler asks for none); a drag that starts on another object than the press target
//          sends that target its up at once and cancels the click
#include "engine/math/math.h"

namespace engine {

class GameObject;

struct PointerEvent {
  int pointerId = 0;         // -1 the mouse, touch ids as the window reports them, -2 automation
  Vec2 position{0};          // screen pixels, y down
  Vec2 delta{0};             // movement since the last event of this pointer
  Vec2 pressPosition{0};
  GameObject* target = nullptr;  // the object receiving this event
};

inline constexpr int kMousePointerId = -1;
inline constexpr int kAutomationPointerId = -2;

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // At the press, before any movement (a scroll list stops gliding under the finger).
  virtual void OnInitializePotentialDrag(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent& e) = 0;
  virtual void OnEndDrag(const PointerEvent&) {}
  // Sliders and joysticks follow the finger from the first pixel.
  virtual bool UseDragThreshold() const { return true; }
};

}  // namespace engine
