/*
 * Builds a state machine description by appending to plain lists. Calls chain, because parameter
 * methods return the controller and layer methods return the layer. Names are not checked here for
 * duplicates or missing targets; Animator looks them up when it runs.
 */
#include "engine/anim/animator_controller.h"

namespace engine {

AnimatorLayerDef& AnimatorLayerDef::State(std::string stateName, float length, bool loop, float speed) {
  // Copied before the move below empties stateName. State("Idle") followed by State("Jump") leaves
  // "Idle" as the default.
  if (defaultState.empty()) defaultState = stateName;
  states.push_back({std::move(stateName), length, speed, loop});
  return *this;
}

AnimatorLayerDef& AnimatorLayerDef::Transition(AnimatorTransitionDef t) {
  transitions.push_back(std::move(t));
  return *this;
}

// Returns the first match or null. The pointer goes stale once State adds to the list.
const AnimatorStateDef* AnimatorLayerDef::FindState(std::string_view stateName) const {
  for (const auto& s : states) {
    if (s.name == stateName) return &s;
  }
  return nullptr;
}

namespace {
// Sets only name and type; the callers then fill the one default that fits the type.
AnimatorParameterDef Param(std::string name, AnimatorParameterType type) {
  AnimatorParameterDef p;
  p.name = std::move(name);
  p.type = type;
  return p;
}
}  // namespace

AnimatorController& AnimatorController::Float(std::string name, float value) {
  parameters.push_back(Param(std::move(name), AnimatorParameterType::Float));
  parameters.back().defaultFloat = value;
  return *this;
}

AnimatorController& AnimatorController::Int(std::string name, int value) {
  parameters.push_back(Param(std::move(name), AnimatorParameterType::Int));
  parameters.back().defaultInt = value;
  return *this;
}

AnimatorController& AnimatorController::Bool(std::string name, bool value) {
  parameters.push_back(Param(std::move(name), AnimatorParameterType::Bool));
  parameters.back().defaultBool = value;
  return *this;
}

AnimatorController& AnimatorController::Trigger(std::string name) {
  parameters.push_back(Param(std::move(name), AnimatorParameterType::Trigger));
  return *this;
}

AnimatorLayerDef& AnimatorController::AddLayer(std::string name, float weight, bool ikPass) {
  AnimatorLayerDef l;
  l.name = std::move(name);
  l.defaultWeight = weight;
  l.ikPass = ikPass;
  layers.push_back(std::move(l));
  return layers.back();
}

}  // namespace engine
