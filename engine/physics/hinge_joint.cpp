/*
 * Keeps one physics-world hinge in step with a component's life. Enabling only registers with the
 * system, whose fixed step calls Connect while no id is held; disabling drops the hinge but stays
 * registered.
 */
#include "engine/physics/hinge_joint.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"

namespace engine {

HingeJoint::~HingeJoint() {
  Release();
  if (system_) system_->Remove(this);
}

void HingeJoint::OnEnable() {
  if (!system_) {
    system_ = &PhysicsSystem::Of(world());
    system_->Add(this);
  }
  // Connected at the next step, once the fields and both bodies are in place.
}

void HingeJoint::OnDisable() { Release(); }

void HingeJoint::OnDestroy() {
  Release();
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

void HingeJoint::Connect() {
  if (!system_ || (id_ && system_->physics().IsValid(id_))) return;
  RigidBody* body = gameObject()->GetComponent<RigidBody>();
  if (!body || !body->id()) return;  // tried again at the next step
  RigidBody* other = connectedBody.Get();
  // Going on here would pin the hinge to the world, since an empty second id means no second body.
  if (other && !other->id()) return;
  id_ = system_->physics().CreateHinge(body->id(), other ? other->id() : physics::BodyId{},
                                       transform().TransformPoint(anchor),
                                       transform().TransformDirection(axis));
}

void HingeJoint::Release() {
  if (system_ && id_) system_->physics().DestroyJoint(id_);
  // The empty id lets FixedStep call Connect again after re-enabling.
  id_ = {};
}

}  // namespace engine
