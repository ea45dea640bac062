#pragma once
// EventSystem: turns the frame's pointer and touches into UI events, and lets automation drive
// the UI by object name. Install it once per world (EventSystem::Install); it runs in FrameStart,
// after the window or the script has written the input snapshot and before any Update, so
// listeners run before the game's components read their flags.
//
// Pointers: the mouse ("Mouse0" and the pointer position) is pointer -1, each touch its own id
// (non-negative); a touch that disappears without an Ended phase counts as released where it was
// last seen. While the input reports the cursor locked (mouse look), the mouse presses no UI.
// Hit tests take the topmost drawn graphic with raycastTarget under the point (draw order:
// ui_query.h); delivery bubbles up from it as pointer.h describes. Objects that are inactive, or
// whose component is disabled, get nothing; a pointer held on a control that becomes hidden
// simply stops (Button, EventTrigger and Joystick release themselves in OnDisable).
//
// Text entry: the window hands typed characters to TypeText; "Backspace" and "Return"/"Enter"
// key presses edit and submit the focused InputField. A press anywhere but the focused field ends
// its edit.
//
// Automation by object name (scripts, tests, bots) is engine/app/ui_automation.h, built on the
// pointer primitives here; Tap(point) presses and releases at a screen point through the hit test.
#include <map>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/math/math.h"

namespace engine {

class World;
class GameObject;
class InputField;

class EventSystem : public System {
 public:
  static constexpr float kDragThreshold = 10;  // screen pixels

  explicit EventSystem(World& world) : world_(world) {}
  // The world's event system, added on first use.
  static EventSystem& Install(World& world);

  void FrameStart(World& world) override;
  void SceneUnloading(World& world) override;

  // --- pointer primitives (the snapshot reader uses these; tests may too) ---
  void PointerDown(int id, Vec2 position);
  void PointerMove(int id, Vec2 position);
  void PointerUp(int id, Vec2 position);
  bool pointerDown(int id) const { return pointers_.count(id) > 0; }

  // --- text entry ---
  void TypeText(std::string_view typed);
  InputField* focusedField() const { return focused_.Get(); }

  // --- pointers on an object itself, without a hit test (engine/app/ui_automation.h) ---
  int NewPointerId() { return nextPointerId_--; }  // ids of pointers that no device owns
  // Whether a pointer down on `o` reaches a press or click handler (on it or a parent).
  static bool CanPress(GameObject* o);
  void PointerDownOn(int id, GameObject* target, Vec2 position);
  GameObject* ClickTarget(int id) const;  // what pointer `id` would click; nullptr if none or not down
  // Pointer `id` goes up where it is and clicks `clickHit` if that is its click target.
  void PointerUpOn(int id, GameObject* clickHit);
  Vec2 PointerPosition(int id) const;
  // A field that was edited from outside is no longer the focused one.
  void Unfocus(InputField* field);
  // A pointer down and up at a screen point, through the hit test; true when it hit a control.
  bool Tap(Vec2 position);

 private:
  struct Pointer {
    Vec2 position{0}, pressPosition{0};
    Ref<GameObject> press, click, drag;
    bool dragging = false;
    bool eligibleForClick = true;
  };
  void Begin(int id, Pointer& p, GameObject* hit, Vec2 position);
  void Finish(int id, Pointer& p, GameObject* clickHit);
  void FocusFor(GameObject* clickTarget);

  World& world_;
  std::map<int, Pointer> pointers_;
  int nextPointerId_ = -1000;
  Ref<InputField> focused_;
};

}  // namespace engine
