/*
 * Plays layered state machines for one figure and stores the parameters and IK goals that go with
 * them. A controller is copied into params_ and layers_, so later edits touch only this object.
 * Game code sets parameters or calls Play and CrossFade; Advance then lets each layer try its
 * transitions, move its clocks and finish fades. States are held as indices into the layer's own
 * list, which only grows until SetController replaces it, so a stored index stays valid. A state
 * index of -1 means the layer has nothing to play.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_system.h"
#include "engine/core/world.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

namespace {

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

// NaN is mapped to 0 before clamping, because comparisons with NaN are false and could let it
// through a clamp.
float Weight01(float w) { return std::isnan(w) ? 0 : Clamp01(w); }

}  // namespace

// Starts with a single layer that has no states, so nothing plays until AddState gives that layer
// its first one.
Animator::Animator() {
  AnimatorController c;
  c.AddLayer("Base Layer", 1);
  SetController(c);
}

Animator::Animator(const AnimatorController& controller) { SetController(controller); }

// Discards everything set up before, including parameters created by setters and layers added by
// hand, and any fade in progress. speed and the IK goals are left as they were.
void Animator::SetController(const AnimatorController& controller) {
  params_.clear();
  for (const auto& p : controller.parameters) {
    AnimatorParameter a;
    a.name = p.name;
    a.type = p.type;
    a.floatValue = p.defaultFloat;
    a.intValue = p.defaultInt;
    // Only a Bool takes its default; a trigger starts unset even if its definition has defaultBool
    // true.
    a.boolValue = p.type == AnimatorParameterType::Bool && p.defaultBool;
    params_.push_back(std::move(a));
  }
  layers_.clear();
  for (const auto& def : controller.layers) {
    Layer l;
    l.def = def;
    l.weight = Weight01(def.defaultWeight);
    // Looks in l.def, so the definition has to be copied into the layer first. An unknown or empty
    // default name gives -1 and falls back to state 0 below, while a layer without states keeps
    // -1.
    l.defaultState = StateIndex(l, def.defaultState);
    if (l.defaultState < 0 && !def.states.empty()) l.defaultState = 0;
    l.current.state = l.defaultState;
    layers_.push_back(std::move(l));
  }
  // Layer 0 must exist and weigh 1 whatever the controller says; the next line relies on the
  // vector not being empty.
  if (layers_.empty()) AddLayer("Base Layer", 1);
  layers_[0].weight = 1;
}

// --- parameters ---

AnimatorParameter* Animator::Find(std::string_view name) {
  for (auto& p : params_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const AnimatorParameter* Animator::Find(std::string_view name) const {
  for (const auto& p : params_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Find-or-create behind the setters. Returns null on a type clash, which callers must check. The
// pointer leads into params_, so it holds only until another parameter is added.
AnimatorParameter* Animator::Ensure(std::string_view name, AnimatorParameterType type) {
  if (AnimatorParameter* p = Find(name)) {
    if (p->type == type) return p;
    std::string owner = gameObject() ? gameObject()->name() : std::string("?");
    log::Warning("Animator on \"" + owner + "\": parameter \"" + std::string(name) + "\" is a " +
                 TypeName(p->type) + ", not a " + TypeName(type));
    return nullptr;
  }
  AnimatorParameter p;
  p.name = std::string(name);
  p.type = type;
  params_.push_back(std::move(p));
  return &params_.back();
}

void Animator::SetFloat(std::string_view name, float value) {
  if (auto* p = Ensure(name, AnimatorParameterType::Float)) {
    p->floatValue = value;
    // Drops the speed left by earlier smoothing, so a later damped call starts from rest at the
    // new value.
    p->dampVelocity = 0;
  }
}

// dampVelocity carries over between calls, so this is meant to be called repeatedly with each
// step's time. A parameter created here starts at 0 and eases from there.
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  auto* p = Ensure(name, AnimatorParameterType::Float);
  if (!p) return;
  if (dampTime <= 0 || deltaTime <= 0) {
    // No damping time means jump to the target. With a positive damping time but no elapsed time,
    // both value and velocity stay put.
    if (dampTime <= 0) p->floatValue = value, p->dampVelocity = 0;
    return;
  }
  p->floatValue = SmoothDamp(p->floatValue, value, p->dampVelocity, dampTime, deltaTime);
}

// A parameter of another type reads as 0 without a warning, unlike the setters.
float Animator::GetFloat(std::string_view name) const {
  const auto* p = Find(name);
  return p && p->type == AnimatorParameterType::Float ? p->floatValue : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (auto* p = Ensure(name, AnimatorParameterType::Int)) p->intValue = value;
}

int Animator::GetInteger(std::string_view name) const {
  const auto* p = Find(name);
  return p && p->type == AnimatorParameterType::Int ? p->intValue : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (auto* p = Ensure(name, AnimatorParameterType::Bool)) p->boolValue = value;
}

bool Animator::GetBool(std::string_view name) const {
  const auto* p = Find(name);
  return p && p->type == AnimatorParameterType::Bool && p->boolValue;
}

// The trigger stays set across frames until a transition that tests it fires or ResetTrigger
// clears it.
void Animator::SetTrigger(std::string_view name) {
  if (auto* p = Ensure(name, AnimatorParameterType::Trigger)) p->boolValue = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (auto* p = Ensure(name, AnimatorParameterType::Trigger)) p->boolValue = false;
}

bool Animator::GetTrigger(std::string_view name) const {
  const auto* p = Find(name);
  return p && p->type == AnimatorParameterType::Trigger && p->boolValue;
}

// --- layers ---

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i) {
    if (layers_[i].def.name == name) return i;
  }
  return -1;
}

std::string Animator::GetLayerName(int layer) const { return ValidLayer(layer) ? layers_[layer].def.name : ""; }

float Animator::GetLayerWeight(int layer) const {
  if (!ValidLayer(layer)) return 0;
  return layer == 0 ? 1.0f : layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Writes to layer 0 are ignored, which keeps its weight at 1.
  if (ValidLayer(layer) && layer != 0) layers_[layer].weight = Weight01(weight);
}

bool Animator::IsLayerIKPass(int layer) const { return ValidLayer(layer) && layers_[layer].def.ikPass; }

void Animator::SetLayerIKPass(int layer, bool on) {
  if (ValidLayer(layer)) layers_[layer].def.ikPass = on;
}

// Returns the new layer's index. The first layer gets weight 1 regardless of the argument. Growing
// layers_ can move its elements, so no Layer reference may be kept across this call.
int Animator::AddLayer(std::string name, float weight, bool ikPass) {
  Layer l;
  l.def.name = std::move(name);
  l.def.ikPass = ikPass;
  l.weight = layers_.empty() ? 1.0f : Weight01(weight);
  layers_.push_back(std::move(l));
  return layerCount() - 1;
}

// --- states ---

int Animator::StateIndex(const Layer& l, std::string_view name) const {
  for (int i = 0; i < static_cast<int>(l.def.states.size()); ++i) {
    if (l.def.states[i].name == name) return i;
  }
  return -1;
}

void Animator::AddState(int layer, std::string name, float length, bool loop) {
  if (!ValidLayer(layer)) return;
  Layer& l = layers_[layer];
  // Written as a negated test so that NaN is replaced by 1 along with zero and negative lengths.
  if (!(length > 0)) length = 1;
  int i = StateIndex(l, name);
  // Re-timing an existing state keeps its index, speed factor and current normalized time, so it
  // can be done while the state plays.
  if (i >= 0) {
    l.def.states[i].length = length;
    l.def.states[i].loop = loop;
    return;
  }
  l.def.states.push_back({std::move(name), length, 1, loop});
  if (l.defaultState < 0) {
    l.defaultState = 0;
    l.def.defaultState = l.def.states[0].name;
    // The first state of an empty layer begins playing at once, from time 0.
    if (l.current.state < 0) l.current = {0, 0};
  }
}

// Changes only where the layer returns to later; the state now playing carries on. An unknown name
// is ignored.
void Animator::SetDefaultState(int layer, std::string_view name) {
  if (!ValidLayer(layer)) return;
  int i = StateIndex(layers_[layer], name);
  if (i >= 0) {
    layers_[layer].defaultState = i;
    layers_[layer].def.defaultState = std::string(name);
  }
}

bool Animator::HasState(int layer, std::string_view name) const {
  return ValidLayer(layer) && StateIndex(layers_[layer], name) >= 0;
}

// layer is both input and output: a negative value is replaced by the first layer holding the
// state. On failure the caller must not use index.
bool Animator::ResolveState(std::string_view state, int& layer, int& index, const char* what) const {
  if (layer < 0) {
    for (int i = 0; i < layerCount(); ++i) {
      int s = StateIndex(layers_[i], state);
      if (s >= 0) {
        layer = i;
        index = s;
        return true;
      }
    }
  } else if (ValidLayer(layer)) {
    index = StateIndex(layers_[layer], state);
    if (index >= 0) return true;
  }
  std::string owner = gameObject() ? gameObject()->name() : std::string("?");
  log::Warning(std::string("Animator.") + what + " on \"" + owner + "\": no state \"" + std::string(state) +
               "\" on layer " + std::to_string(layer) + "; register it with AddState or the controller");
  return false;
}

void Animator::Play(std::string_view state, int layer, std::optional<float> normalizedTime) {
  int index = -1;
  if (!ResolveState(state, layer, index, "Play")) return;
  Layer& l = layers_[layer];
  // Cancels a fade even when the state is already current. While A fades to B, Play("A") drops B
  // and lets A continue from its present time.
  l.inTransition = false;
  if (l.current.state == index && !normalizedTime) return;
  l.current = {index, normalizedTime ? *normalizedTime : 0.0f};
}

void Animator::StartTransition(Layer& l, int to, float seconds, float time) {
  // Zero, negative and NaN durations cut straight to the target. As a result fadeLength is above 0
  // whenever inTransition is set, which transitionProgress needs for its division.
  if (!(seconds > 0)) {
    l.current = {to, time};
    l.inTransition = false;
    return;
  }
  l.next = {to, time};
  l.fadeLength = seconds;
  l.fadeElapsed = 0;
  l.inTransition = true;
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, std::optional<float> normalizedTime) {
  int index = -1;
  if (!ResolveState(state, layer, index, "CrossFade")) return;
  Layer& l = layers_[layer];
  // Asking again for the state being faded to is ignored, even with a normalized time, so calling
  // this every frame does not restart the fade. A different target replaces next and starts the
  // fade over from the old current state.
  if (l.inTransition && l.next.state == index) return;
  if (!l.inTransition && l.current.state == index && !normalizedTime) return;
  StartTransition(l, index, seconds, normalizedTime ? *normalizedTime : 0.0f);
}

AnimatorStateInfo Animator::Info(const Layer& l, const Playing& p) const {
  AnimatorStateInfo info;
  // No valid state yields a default info with an empty name, for which IsName is false.
  if (p.state < 0 || p.state >= static_cast<int>(l.def.states.size())) return info;
  const AnimatorStateDef& s = l.def.states[p.state];
  info.name = s.name;
  info.normalizedTime = p.time;
  info.length = s.length;
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  return ValidLayer(layer) ? Info(layers_[layer], layers_[layer].current) : AnimatorStateInfo{};
}

bool Animator::IsCurrentState(int layer, std::string_view name) const {
  if (!ValidLayer(layer)) return false;
  const Layer& l = layers_[layer];
  const int state = l.current.state;
  return state >= 0 && state < static_cast<int>(l.def.states.size()) && l.def.states[state].name == name;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!ValidLayer(layer) || !layers_[layer].inTransition) return {};
  return Info(layers_[layer], layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const { return ValidLayer(layer) && layers_[layer].inTransition; }

float Animator::transitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0;
  const Layer& l = layers_[layer];
  return Clamp01(l.fadeElapsed / l.fadeLength);
}

// --- time ---

bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
  // Conditions are joined by "and", so an empty list holds. A missing parameter fails its
  // condition whatever the mode, IfNot included.
  for (const auto& c : t.conditions) {
    const AnimatorParameter* p = Find(c.parameter);
    if (!p) return false;
    // Bools and triggers compare as 1 or 0, so a set trigger passes Greater with threshold 0.5. If
    // and IfNot read boolValue directly, which stays false for floats and ints.
    float v = p->type == AnimatorParameterType::Float ? p->floatValue
              : p->type == AnimatorParameterType::Int ? static_cast<float>(p->intValue)
                                                      : (p->boolValue ? 1.0f : 0.0f);
    bool ok = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::If: ok = p->boolValue; break;
      case AnimatorCondition::Mode::IfNot: ok = !p->boolValue; break;
      case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
      case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
      case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
      case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::ConsumeTriggers(const AnimatorTransitionDef& t) {
  for (const auto& c : t.conditions) {
    AnimatorParameter* p = Find(c.parameter);
    if (p && p->type == AnimatorParameterType::Trigger) p->boolValue = false;
  }
}

// List order is priority: the first transition that can fire wins, and at most one fires per call.
// None is tried during a fade, so a trigger set meanwhile waits for its end.
void Animator::TryTransitions(Layer& l) {
  if (l.inTransition || l.current.state < 0) return;
  const std::string& current = l.def.states[l.current.state].name;
  for (const auto& t : l.def.transitions) {
    if (!t.from.empty() && t.from != current) continue;
    // Stops an any-state transition from restarting its own target each frame; one that names its
    // source may still lead back to itself.
    if (t.from.empty() && t.to == current) continue;
    // Looping time keeps counting, so an exit time of 0.75 is met from 0.75 onward, not just once
    // per loop.
    if (t.hasExitTime && l.current.time < t.exitTime) continue;
    if (!ConditionsHold(t)) continue;
    int to = StateIndex(l, t.to);
    // Tested before ConsumeTriggers, so an unknown target leaves the triggers set for another
    // transition.
    if (to < 0) continue;
    ConsumeTriggers(t);
    StartTransition(l, to, t.duration, 0);
    return;
  }
}

// Transitions go first, so a state entered at this point already receives this step's time.
void Animator::AdvanceLayer(Layer& l, float dt) {
  TryTransitions(l);
  auto step = [&](Playing& p) {
    if (p.state < 0) return;
    const AnimatorStateDef& s = l.def.states[p.state];
    float len = s.length > 0 ? s.length : 1;
    // Converts seconds to plays: dt 0.5 at speed 2 over a length of 4 adds 0.25.
    p.time += dt * s.speed / len;
  };
  step(l.current);
  if (l.inTransition) {
    step(l.next);
    l.fadeElapsed += dt;
    if (l.fadeElapsed >= l.fadeLength) {
      // The target keeps the time it gathered while fading in, so its motion does not jump when
      // the fade ends.
      l.current = l.next;
      l.inTransition = false;
    }
  }
  // Skipped during a fade, so a one-shot fading out may run past 1 without being sent to the
  // default state. A fade that ended just above is checked in the same step.
  if (!l.inTransition && l.current.state >= 0) {
    const AnimatorStateDef& s = l.def.states[l.current.state];
    if (!s.loop && l.current.time >= 1) {
      if (l.defaultState >= 0 && l.defaultState != l.current.state) {
        l.current = {l.defaultState, 0};
      } else {
        l.current.time = 1;  // a one-shot default state rests on its last pose
      }
    }
  }
}

void Animator::Advance(float dt) {
  float scaled = dt * speed;
  // Negative and NaN steps become 0. Layers are still processed then, so with speed 0 transitions
  // can fire and zero-length ones switch at once, while clocks and fades stand still.
  if (!(scaled > 0)) scaled = 0;
  for (Layer& l : layers_) AdvanceLayer(l, scaled);
}

// --- IK ---

void Animator::SetIKPosition(AvatarIKGoal g, const Vec3& p) { ik_[Index(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, const Quat& q) { ik_[Index(g)].rotation = q; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) { ik_[Index(g)].positionWeight = Weight01(w); }
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) { ik_[Index(g)].rotationWeight = Weight01(w); }
void Animator::SetLookAtPosition(const Vec3& p) { lookAt_.position = p; }

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
  lookAt_.weight = Weight01(weight);
  lookAt_.bodyWeight = Weight01(body);
  lookAt_.headWeight = Weight01(head);
  lookAt_.eyesWeight = Weight01(eyes);
  lookAt_.clampWeight = Weight01(clamp);
}

// Zero weights are enough to switch the goals off; positions, rotations and the look-at's body,
// head, eyes and clamp weights keep their last values.
void Animator::ResetIK() {
  for (auto& g : ik_) {
    g.positionWeight = 0;
    g.rotationWeight = 0;
  }
  lookAt_.weight = 0;
}

void Animator::Awake() {
  // Without an AnimationSystem in the world the animator is not tracked, and its time moves only
  // if something else calls Advance.
  if (auto* sys = world().GetSystem<AnimationSystem>()) sys->Track(this);
}

}  // namespace engine
