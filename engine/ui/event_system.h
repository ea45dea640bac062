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
// Automation (scripts, tests, bots) by object name, without coordinates. Each acts on the first
// active object of that name that can take the action, logs a warning and returns false when
// there is none (or the control is not interactable):
//   Press(name)        pointer down, up and click on the object
//   Hold(name)         pointer down, kept until Release(name) (which also clicks, as a finger
//                      lifted on the control would)
//   SetText(name, s)   an InputField's text, then the end of the edit; or a plain Text's text
//   SetSliderValue, SetJoystick, SelectOption (drop-downs)
//   Tap(point)         a pointer down and up at a screen point, through the hit test
#include <map>
#include <string>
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

  // --- automation ---
  bool Press(std::string_view name);
  bool Hold(std::string_view name);
  bool Release(std::string_view name);
  bool SetText(std::string_view name, std::string_view text);
  bool SetSliderValue(std::string_view name, float value);
  bool SetJoystick(std::string_view name, Vec2 deflection);
  bool SelectOption(std::string_view name, int index);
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
  GameObject* FindActionable(std::string_view name, bool (*can)(GameObject*)) const;

  World& world_;
  std::map<int, Pointer> pointers_;
  std::map<std::string, int, std::less<>> holds_;  // automation holds: name -> pointer id
  int nextHoldId_ = -1000;
  Ref<InputField> focused_;
};

}  // namespace engine
