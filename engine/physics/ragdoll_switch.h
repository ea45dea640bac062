#pragma once
// RagdollSwitch: one boolean that hands a body's limbs to physics and back.
//
// The limbs are the rigid bodies at and under `hips` (by default the first rigid body below this
// object). Off (animated): limbs are kinematic and follow their transforms; the capsule mover on
// this object is on. On: limbs are dynamic, joined to their parent limb by ball joints, start with
// the mover's velocity, and the mover is switched off. Switching off puts this object where the
// hips came to rest (on the ground found under them), restores the limbs' animated poses and
// switches the mover on again. While on, the hips body's position and velocity stand for the body.
//
// With SetLimbsOnlyWhileOn(true) the limbs' bodies and colliders leave physics while animated and
// join it when the ragdoll goes on (for a body whose animated limbs nothing hits or touches: they
// sit inside the capsule, which rays and overlaps meet first), so physics does not re-pose them
// every step.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class RigidBody;
class CharacterController;

class RagdollSwitch : public Component {
 public:
  Ref<RigidBody> hips;

  bool isRagdoll() const { return on_; }
  void SetRagdoll(bool on);
  const std::vector<RigidBody*>& limbs() const { return limbs_; }
  bool limbsOnlyWhileOn() const { return limbsOnlyWhileOn_; }
  void SetLimbsOnlyWhileOn(bool on);

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Rest {
    Ref<RigidBody> body;
    Vec3 localPosition;
    Quat localRotation;
  };
  void Collect();
  void DropJoints();
  void LimbsInPhysics(bool in);

  bool on_ = false;
  bool collected_ = false;
  bool limbsOnlyWhileOn_ = false;
  RigidBody* collectedHips_ = nullptr;  // gathered again when `hips` is pointed elsewhere
  std::vector<RigidBody*> limbs_;
  std::vector<Rest> rest_;
  std::vector<physics::JointId> joints_;
  Vec3 hipsRestOffset_{0};  // hips position in this object's frame while animated
};

}  // namespace engine
