#pragma once
// PhysicsSystem: the scene's physics world, stepped in the World's fixed steps.
//
// Each fixed step, in order: kinematic bodies, moved colliders and layer changes are read from
// the scene; the world steps 0.02 s (step listeners such as vehicles read their inputs first);
// dynamic bodies write their poses into their transforms; then trigger enter/exit and collision
// enter callbacks go to the components of the objects involved, in a fixed order, on the main
// thread. A callback may destroy or disable anything: events naming a collider that has gone or
// been disabled since are dropped.
//
// Components find the system through PhysicsSystem::Of(world), which adds it on first use.
#include <functional>
#include <vector>

#include "engine/core/system.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Collider;
class RigidBody;
class HingeJoint;

class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  static PhysicsSystem& Of(World& world);

  physics::PhysicsWorld& physics() { return world_; }
  const physics::PhysicsWorld& physics() const { return world_; }

  void FixedStep(World& world, float dt) override;
  bool deliveringCallbacks() const { return delivering_; }

  // Bookkeeping for the components (called from their lifecycle).
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(RigidBody* b);
  void Remove(RigidBody* b);
  void Add(HingeJoint* j);
  void Remove(HingeJoint* j);
  // Collider of a physics handle, or null when it has gone.
  Collider* ColliderOf(physics::ColliderId id) const;
  // Bumped whenever a rigid body comes or goes, so colliders look for their body again.
  uint64_t bodyEpoch() const { return bodyEpoch_; }
  void BodiesChanged() { ++bodyEpoch_; }
  RigidBody* BodyOf(physics::BodyId id) const;

 private:
  void Deliver(World& world);

  physics::PhysicsWorld world_;
  std::vector<Collider*> colliders_;
  std::vector<RigidBody*> bodies_;
  std::vector<HingeJoint*> joints_;
  bool delivering_ = false;
  uint64_t bodyEpoch_ = 1;
};

}  // namespace engine
