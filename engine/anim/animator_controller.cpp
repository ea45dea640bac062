#include "engine/anim/animator_controller.h"

namespace engine {

AnimatorLayerDef& AnimatorLayerDef::State(std::string stateName, float length, bool loop, float speed) {
  if (defaultState.empty()) defaultState = stateName;
  states.push_back({std::move(stateName), length, speed, loop});
  return *this;
}

AnimatorLayerDef& AnimatorLayerDef::Transition(AnimatorTransitionDef t) {
  transitions.push_back(std::move(t));
  return *this;
}

const AnimatorStateDef* AnimatorLayerDef::FindState(std::string_view stateName) const {
  for (const auto& s : states) {
    if (s.name == stateName) return &s;
  }
  return nullptr;
}

AnimatorController& AnimatorController::Float(std::string name, float value) {
  AnimatorParameterDef p;
  p.name = std::move(name);
  p.type = AnimatorParameterType::Float;
  p.defaultFloat = value;
  parameters.push_back(std::move(p));
  return *this;
}

AnimatorController& AnimatorController::Int(std::string name, int value) {
  AnimatorParameterDef p;
  p.name = std::move(name);
  p.type = AnimatorParameterType::Int;
  p.defaultInt = value;
  parameters.push_back(std::move(p));
  return *this;
}

AnimatorController& AnimatorController::Bool(std::string name, bool value) {
  AnimatorParameterDef p;
  p.name = std::move(name);
  p.type = AnimatorParameterType::Bool;
  p.defaultBool = value;
  parameters.push_back(std::move(p));
  return *this;
}

AnimatorController& AnimatorController::Trigger(std::string name) {
  AnimatorParameterDef p;
  p.name = std::move(name);
  p.type = AnimatorParameterType::Trigger;
  parameters.push_back(std::move(p));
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
