#pragma once
// Animator: the animation state of one figure, as game code drives it and the renderer reads it.
//
// Parameters: floats, integers, booleans and triggers by name. Setting a name that does not exist
// yet creates it with that type; setting it with another type than it has logs a warning and
// changes nothing; reading a missing name gives 0 / false. SetFloat(name, v, dampTime, dt) moves
// the value toward v by critically damped smoothing, as the movement code blends speeds.
//
// Layers and states (from an AnimatorController, or AddState): Play(state) switches a layer at
// once (layer -1: the first layer that has the state); playing the state that is already current
// keeps its time unless a normalized time is given; an unknown state logs a warning and changes
// nothing. CrossFade blends into the state over a time in seconds: until it completes, the current
// state is still the old one and GetNextAnimatorStateInfo is the new one. Normalized time counts
// plays of the state (1 = one full length; looping states go on past 1). A one-shot (non-looping)
// state that reaches 1 hands its layer back to the layer's default state. speed scales all time.
// The base layer's weight is always 1; other layers' weights are 0..1.
//
// IK: goals for the hands and feet (position, rotation and a weight for each) and the look-at
// (position and weights). They hold for one frame: the animation system clears them before the
// frame's IK pass, and OnAnimatorIK sets what it wants this frame, so a pose that stops being set
// stops being applied.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorStateInfo {
  std::string name;           // empty: no state
  float normalizedTime = 0;
  float length = 1;
  bool loop = true;
  bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

struct AnimatorIKGoalState {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float positionWeight = 0;
  float rotationWeight = 0;
};

struct AnimatorLookAt {
  Vec3 position{0};
  float weight = 0, bodyWeight = 0, headWeight = 1, eyesWeight = 0, clampWeight = 0.5f;
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float floatValue = 0;
  int intValue = 0;
  bool boolValue = false;  // also a trigger's "set"
  float dampVelocity = 0;
};

class Animator : public Component {
 public:
  Animator();
  explicit Animator(const AnimatorController& controller);
  void Awake() override;
  // Replaces the state machine; parameters take their defaults, layers their default states.
  void SetController(const AnimatorController& controller);

  float speed = 1;

  // --- parameters ---
  void SetFloat(std::string_view name, float value);
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  bool HasParameter(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<AnimatorParameter>& parameters() const { return params_; }

  // --- layers ---
  int layerCount() const { return static_cast<int>(layers_.size()); }
  int GetLayerIndex(std::string_view name) const;  // -1 when unknown
  std::string GetLayerName(int layer) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  bool IsLayerIKPass(int layer) const;
  void SetLayerIKPass(int layer, bool on);
  int AddLayer(std::string name, float weight = 0, bool ikPass = false);

  // --- states ---
  // Registers (or re-times) a state on a layer; the first state of a layer is its default.
  void AddState(int layer, std::string name, float length = 1, bool loop = true);
  void SetDefaultState(int layer, std::string_view name);
  bool HasState(int layer, std::string_view name) const;
  void Play(std::string_view state, int layer = -1, std::optional<float> normalizedTime = std::nullopt);
  void CrossFade(std::string_view state, float seconds, int layer = -1,
                 std::optional<float> normalizedTime = std::nullopt);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // Whether the layer's current state has this name (without copying the state's details).
  bool IsCurrentState(int layer, std::string_view name) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  float transitionProgress(int layer) const;  // 0..1, 0 when not in transition

  // Advances every layer by dt * speed (the animation system calls this once a frame).
  void Advance(float dt);

  // --- IK ---
  void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
  void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vec3 GetIKPosition(AvatarIKGoal goal) const { return ik_[Index(goal)].position; }
  Quat GetIKRotation(AvatarIKGoal goal) const { return ik_[Index(goal)].rotation; }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return ik_[Index(goal)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return ik_[Index(goal)].rotationWeight; }
  const AnimatorIKGoalState& ikGoal(AvatarIKGoal goal) const { return ik_[Index(goal)]; }
  void SetLookAtPosition(const Vec3& position);
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);
  const AnimatorLookAt& lookAt() const { return lookAt_; }
  void ResetIK();

 private:
  struct Playing {
    int state = -1;
    float time = 0;  // normalized
  };
  struct Layer {
    AnimatorLayerDef def;
    float weight = 0;
    int defaultState = -1;
    Playing current;
    Playing next;
    float fadeLength = 0, fadeElapsed = 0;
    bool inTransition = false;
  };

  static size_t Index(AvatarIKGoal g) { return static_cast<size_t>(g); }
  AnimatorParameter* Find(std::string_view name);
  const AnimatorParameter* Find(std::string_view name) const;
  AnimatorParameter* Ensure(std::string_view name, AnimatorParameterType type);
  bool ValidLayer(int layer) const { return layer >= 0 && layer < layerCount(); }
  int StateIndex(const Layer& l, std::string_view name) const;
  bool ResolveState(std::string_view state, int& layer, int& index, const char* what) const;
  bool ConditionsHold(const AnimatorTransitionDef& t) const;
  void ConsumeTriggers(const AnimatorTransitionDef& t);
  void StartTransition(Layer& l, int to, float seconds, float time);
  void TryTransitions(Layer& l);
  void AdvanceLayer(Layer& l, float dt);
  AnimatorStateInfo Info(const Layer& l, const Playing& p) const;

  std::vector<AnimatorParameter> params_;
  std::vector<Layer> layers_;
  AnimatorIKGoalState ik_[4];
  AnimatorLookAt lookAt_;
};

}  // namespace engine
