#pragma once
// RigidBody: makes its object (and the colliders on it and below it) a simulated body.
// A dynamic body writes its pose into the object's transform after every step; setting the
// transform from code teleports it. A kinematic body follows its transform and pushes dynamic
// ones. Forces added between steps act in the next step ("a continuous force applied once" is
// AddForce with ForceMode::Force: F for one 0.02 s step).
//
// Mass defaults to 1, drag to 0, angular drag to 0.05, gravity on. The centre of mass is the
// object's origin unless set.
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsSystem;
using physics::ForceMode;

class RigidBody : public Component {
 public:
  ~RigidBody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);
  Vec3 centerOfMass() const { return centerOfMass_; }  // in the object's frame
  void SetCenterOfMass(const Vec3& local);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);
  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Strength falls linearly to 0 at explosionRadius (0: no falloff); the centre is lowered by
  // upwardsModifier for the direction, which lifts what it pushes.
  void AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);
  void WakeUp();

  physics::BodyId id() const { return id_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  friend class Collider;
  void Release();
  void SyncBeforeStep();
  void WriteBack();

  PhysicsSystem* system_ = nullptr;
  physics::BodyId id_;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  Vec3 centerOfMass_{0};
  physics::Pose lastPose_;
  PoseWatch poseWatch_;  // skips the pose while no transform above it changed
};

}  // namespace engine
