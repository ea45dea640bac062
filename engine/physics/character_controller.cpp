/*
 * Carries out a character's step and records what it met. Sync runs first, MoveCapsule then moves
 * the capsule, and the pose it ends in goes back to the transform. An early return leaves the
 * stored flags, grounding and velocity of the previous Move untouched.
 */
#include "engine/physics/character_controller.h"

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/scene_pose.h"

namespace engine {

void CharacterController::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}
void CharacterController::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}
void CharacterController::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

int CharacterController::Move(const Vec3& motion) {
  if (!id_ || !isActiveAndEnabled()) return kCollidedNone;
  physics::PhysicsWorld& w = system()->physics();
  Sync();  // pick up a teleport of the transform since the last step
  physics::CapsuleMoveSettings s;
  s.slopeLimit = slopeLimit;
  s.stepOffset = stepOffset;
  s.skinWidth = skinWidth;
  s.mask = collisionMask;
  physics::CapsuleMove m = w.MoveCapsule(id_, motion, s);
  transform().SetPosition(w.ColliderPose(id_).position);
  lastPose_ = physics::WorldPose(transform());
  poseWatch_.Changed(transform());  // the physics side already has this pose
  grounded_ = m.grounded;
  flags_ = (m.sides ? kCollidedSides : 0) | (m.above ? kCollidedAbove : 0) | (m.grounded ? kCollidedBelow : 0);
  float dt = world().time().deltaTime;
  // A frame with no elapsed time gives zero velocity rather than a division by zero; a
  // displacement of 0.1 over 0.02 gives 5.
  velocity_ = dt > 0 ? m.displacement / dt : Vec3(0);
  return flags_;
}

}  // namespace engine
