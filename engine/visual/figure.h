#pragma once
// Figure: a person built of primitives on a skeleton of child objects, posed every frame.
//
// Awake builds the bones below its object (the object's origin is between the feet, +z forward):
//   Hips
//     Spine / Chest / Head
//     Chest / LeftUpperArm / LeftLowerArm / LeftHand      (and Right...)
//     LeftUpperLeg / LeftLowerLeg / LeftFoot               (and Right...)
// Each bone is a scene object with a ShapeVisual, so a weapon parented to "RightHand" is carried,
// the aim pass may bend "Spine" after posing, and a ragdoll can move the bones itself (set
// `posing` false while it does; the figure then leaves them where physics put them).
//
// The pose comes from `pose`, a handful of plain values: how fast the person moves, crouching, the
// weapon held and whether it is raised, the punch step, sitting in a car, in the air. With an
// Animator on this object or above it, `pose` is read from the animator each frame (PoseFromAnimator
// lists the names); without one, game code writes `pose` itself. The limbs swing with a walk phase
// that advances with speed.
//
// When in the frame: the pose is applied in Update (so the game's late pass, which runs after the
// animation step, may still bend the spine toward an aim point), and in LateUpdate the hands reach
// for the animator's IK goals and the head turns to its look-at, as far as their weights say.
// A RagdollSwitch that is on (on this object or above) stops both: physics owns the limbs then.
#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform;
class ShapeVisual;

enum class FigureBone {
  Hips, Spine, Chest, Head,
  LeftUpperArm, LeftLowerArm, LeftHand, RightUpperArm, RightLowerArm, RightHand,
  LeftUpperLeg, LeftLowerLeg, LeftFoot, RightUpperLeg, RightLowerLeg, RightFoot,
  Count
};
inline constexpr int kFigureBoneCount = int(FigureBone::Count);
std::string_view FigureBoneName(FigureBone bone);

struct FigurePose {
  float speed = 0;       // 0 standing, 0.5 walking, 1 running
  float crouch = 0;      // 0 standing to 1 fully crouched
  int weapon = 0;        // 0 fists, 1-2 one-handed (pistols, SMGs), 3+ long guns
  bool aim = false;      // weapon raised
  int punch = 0;         // 0 none, 1 guard, 2-4 the blows of a combo
  bool driving = false;  // seated, hands forward on a wheel
  bool airborne = false; // jumping or falling
  bool hit = false;      // flinching from a hit
};

// Local rotations (Euler degrees) of every bone and the hips' height for a pose at a walk phase.
struct FigureJoints {
  std::array<Vec3, kFigureBoneCount> euler{};
  float hipsHeight = 0.95f;
};
FigureJoints PoseJoints(const FigurePose& pose, float walkPhase);

class Animator;
// The pose an animator's parameters and states describe:
//   speed    "speedPercent" (the player) or "Move" (enemies); crouched: "speedCrouch" / 2.25
//   crouch   "speedCrouch" above 0, or the base state "BlendCrouch"
//   weapon   "WeaponId" (the carried slot: 0 fists, 1-2 one-handed, 3+ long guns)
//   aim      "Aim" or "Fire";  punch "FightAttack";  airborne "BendJump" above 0
//   driving  state "DrivingCarIdle";  hit  state "PlayerHit" or "Hit"
FigurePose PoseFromAnimator(const Animator& animator);

class Figure : public Component {
 public:
  FigurePose pose;
  bool posing = true;
  Vec4 skinColor{0.93f, 0.76f, 0.62f, 1};
  Vec4 shirtColor{0.20f, 0.45f, 0.80f, 1};
  Vec4 trouserColor{0.18f, 0.20f, 0.26f, 1};
  Vec4 shoeColor{0.10f, 0.08f, 0.07f, 1};
  Vec4 hairColor{0.25f, 0.16f, 0.10f, 1};
  float walkCyclesPerSecond = 1.8f;  // at speed 1

  Transform* bone(FigureBone b) const { return bones_[size_t(b)]; }
  float walkPhase() const { return phase_; }
  // Puts the bones in the pose for the current phase and the colours on the limbs (LateUpdate does
  // this each frame, so colours set after the figure was added still show).
  void ApplyPose();

  // Gives the main bones kinematic rigid bodies and colliders shaped like their limbs (about
  // `totalMass` kg in all), so a RagdollSwitch on the figure's object can hand them to physics.
  // Hands and feet ride on their lower limb's body. Call once, after the figure was added.
  void AddRagdollBodies(float totalMass = 70);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void Build();
  bool RagdollOn() const;
  void ApplyIK(const Animator& animator);
  void ApplyColors();
  std::array<Transform*, kFigureBoneCount> bones_{};
  std::array<ShapeVisual*, kFigureBoneCount> shapes_{};
  ShapeVisual* hair_ = nullptr;
  ShapeVisual* nose_ = nullptr;
  float phase_ = 0;
};

}  // namespace engine
