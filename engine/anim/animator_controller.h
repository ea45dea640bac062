#pragma once
// AnimatorController: the plain description of an animation state machine, written once by
// content (the character's controller) and given to any number of Animators, which copy it.
//
//   parameters   name -> type and default value (float, int, bool, trigger)
//   layers       in order; layer 0 is the base layer. Each has a default weight, an IK-pass flag
//                (OnAnimatorIK is called for it), states and a default state (the first added
//                unless set)
//   states       a name, a length in seconds (1 by default), a speed factor and whether it loops;
//                a state that does not loop is a one-shot: when it has played to its end the layer
//                returns to its default state
//   transitions  from a state (or from any state: from = "") to another, when every condition
//                holds (and, with an exit time, once the source has played that far); a trigger in
//                a condition is consumed when the transition fires
// No skeleton and no clips: the renderer poses a figure from the state names, times, weights,
// parameters and IK goals it reads off the Animator.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorStateDef {
  std::string name;
  float length = 1;  // seconds at speed 1
  float speed = 1;
  bool loop = true;
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  std::string parameter;
  Mode mode = Mode::If;
  float threshold = 0;
};

struct AnimatorTransitionDef {
  std::string from;  // "" = any state (not taken while already in `to`)
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float duration = 0;          // cross-fade seconds
  bool hasExitTime = false;
  float exitTime = 1;          // normalized time of the source after which it may fire
};

struct AnimatorLayerDef {
  std::string name;
  float defaultWeight = 0;  // the base layer's weight is always 1
  bool ikPass = false;
  std::vector<AnimatorStateDef> states;
  std::string defaultState;
  std::vector<AnimatorTransitionDef> transitions;

  AnimatorLayerDef& State(std::string stateName, float length = 1, bool loop = true, float speed = 1);
  AnimatorLayerDef& Transition(AnimatorTransitionDef t);
  const AnimatorStateDef* FindState(std::string_view stateName) const;
};

struct AnimatorController {
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorLayerDef> layers;

  AnimatorController& Float(std::string name, float value = 0);
  AnimatorController& Int(std::string name, int value = 0);
  AnimatorController& Bool(std::string name, bool value = false);
  AnimatorController& Trigger(std::string name);
  // Adds a layer and returns it for states and transitions (the reference is valid until the next
  // AddLayer).
  AnimatorLayerDef& AddLayer(std::string name, float weight = 0, bool ikPass = false);
};

}  // namespace engine
