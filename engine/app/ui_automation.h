#pragma once
// UiAutomation: scripts, tests and bots drive the UI by object name, without coordinates, through
// the world's EventSystem (engine/ui/event_system.h). Each call acts on the first active object of
// that name that can take the action; when there is none (or the control is not interactable) it
// logs a warning and returns false:
//   Press(name)        pointer down, up and click on the object (covered or not: no hit test)
//   Hold(name)         pointer down, kept until Release(name) (which also clicks, as a finger
//                      lifted on the control would, when the control is still shown)
//   SetText(name, s)   an InputField's text, then the end of the edit; or a plain Text's text
//   SetSliderValue, SetJoystick (hidden sticks too), SelectOption (drop-downs)
// One per world (UiAutomation::Of); holds end with their scene.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/system.h"
#include "engine/math/math.h"

namespace engine {

class EventSystem;
class World;

class UiAutomation : public System {
 public:
  explicit UiAutomation(World& world) : world_(world) {}
  static UiAutomation& Of(World& world);

  bool Press(std::string_view name);
  bool Hold(std::string_view name);
  bool Release(std::string_view name);
  bool SetText(std::string_view name, std::string_view text);
  bool SetSliderValue(std::string_view name, float value);
  bool SetJoystick(std::string_view name, Vec2 deflection);
  bool SelectOption(std::string_view name, int index);

  void SceneUnloading(World&) override { holds_.clear(); }

 private:
  EventSystem& events();
  GameObject* FindPressable(std::string_view name, const char* what);

  World& world_;
  std::map<std::string, int, std::less<>> holds_;  // name -> pointer id
};

}  // namespace engine
