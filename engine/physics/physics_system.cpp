/*
 * Steps the scene's physics world and carries its results back to the components. Components
 * register themselves and are held as plain pointers without ownership, so each must be removed
 * before it dies, while the destructor clears their links if the system goes first. FixedStep
 * connects waiting joints, feeds scene changes in, steps, writes poses back and ends in Deliver,
 * which turns the step's events into callbacks. The delivering_ flag keeps those callbacks from
 * starting another step.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"

namespace engine {

PhysicsSystem::PhysicsSystem() = default;

PhysicsSystem::~PhysicsSystem() {
  // Components that outlive the system forget it rather than call into a dead world.
  for (Collider* c : colliders_) {
    c->system_ = nullptr;
    c->id_ = {};
    c->body_ = nullptr;
  }
  for (RigidBody* b : bodies_) {
    b->system_ = nullptr;
    b->id_ = {};
  }
  for (HingeJoint* j : joints_) {
    // With system_ null, the joint's later Release and destructor make no calls into the system.
    j->system_ = nullptr;
    j->id_ = {};
  }
}

PhysicsSystem& PhysicsSystem::Of(World& world) {
  if (PhysicsSystem* s = world.GetSystem<PhysicsSystem>()) return *s;
  return *world.AddSystem(std::make_unique<PhysicsSystem>());
}

void PhysicsSystem::Add(Collider* c) { colliders_.push_back(c); }
void PhysicsSystem::Remove(Collider* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}
void PhysicsSystem::Add(RigidBody* b) {
  bodies_.push_back(b);
  ++bodyEpoch_;
}
void PhysicsSystem::Remove(RigidBody* b) {
  ++bodyEpoch_;
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  for (Collider* c : colliders_) {
    // Left in place, this pointer would dangle once the body is deleted.
    if (c->body_ == b) c->body_ = nullptr;  // the world already made them stand alone
  }
}
void PhysicsSystem::Add(HingeJoint* j) { joints_.push_back(j); }
void PhysicsSystem::Remove(HingeJoint* j) {
  joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}

Collider* PhysicsSystem::ColliderOf(physics::ColliderId id) const {
  // The cast from the stored owner holds only if exactly a Collider pointer was stored, not one to
  // a base class.
  return static_cast<Collider*>(world_.ColliderOwner(id));
}
RigidBody* PhysicsSystem::BodyOf(physics::BodyId id) const {
  return static_cast<RigidBody*>(world_.BodyOwner(id));
}

void PhysicsSystem::FixedStep(World& world, float dt) {
  if (delivering_) {
    log::Error("physics: a step was asked for from inside a trigger or collision callback; ignored");
    return;
  }
  for (size_t i = 0; i < joints_.size(); ++i) {
    // A joint whose bodies are not ready keeps an empty id and so gets another try each step.
    if (!joints_[i]->id_ && joints_[i]->isActiveAndEnabled()) joints_[i]->Connect();
  }
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->SyncBeforeStep();
  for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->Sync();
  world_.Step(dt);
  // Must come before Deliver, so that callbacks read the poses this step produced.
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->WriteBack();
  Deliver(world);
}

namespace {

// The objects that hear about a collider's contacts: its own, and its rigid body's if that is
// another object.
template <class Fn>
void ForReceivers(World& world, Collider* receiver, Fn&& fn) {
  GameObject* own = receiver->gameObject();
  RigidBody* rb = receiver->attachedRigidbody();
  // The second entry stays null when the body sits on the collider's own object; otherwise its
  // components would hear the same event twice.
  GameObject* objects[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
  for (GameObject* o : objects) {
    // Tested at each object's turn, because callbacks on the first may have destroyed or
    // deactivated the second.
    if (!o || !o->IsAlive() || !o->activeInHierarchy()) continue;
    world.ForEachActiveComponent(o, fn);
  }
}

Collision MakeCollision(Collider* other, Vec3 normalTowardReceiver, float impulse, Vec3 point,
                        Vec3 relVel) {
  Collision c;
  c.collider = other;
  c.rigidbody = other->attachedRigidbody();
  c.gameObject = c.rigidbody ? c.rigidbody->gameObject() : other->gameObject();
  c.transform = &c.gameObject->transform();
  // The magnitude becomes a vector toward the receiver: 5 along (0,1,0) gives (0,5,0).
  c.impulse = normalTowardReceiver * impulse;
  c.relativeVelocity = relVel;
  c.contact = {point, normalTowardReceiver};
  return c;
}

}  // namespace

void PhysicsSystem::Deliver(World& world) {
  delivering_ = true;
  std::vector<physics::ContactEvent> events = world_.TakeEvents();
  for (const physics::ContactEvent& e : events) {
    Collider* a = ColliderOf(e.a);
    Collider* b = ColliderOf(e.b);
    // Handles are resolved as each event's turn comes, so a collider destroyed by an earlier
    // callback shows up as null here.
    if (!a || !b) continue;
    using K = physics::ContactKind;
    bool live = a->isActiveAndEnabled() && b->isActiveAndEnabled();
    switch (e.kind) {
      case K::TriggerEnter:
        if (!live) break;
        ForReceivers(world, a, [&](Component* c) { c->OnTriggerEnter(b); });
        // The callbacks for a may have removed either collider or disabled b, so the handles are
        // looked up again before the pointers are used.
        if (ColliderOf(e.b) && ColliderOf(e.a) && b->isActiveAndEnabled())
          ForReceivers(world, b, [&](Component* c) { c->OnTriggerEnter(a); });
        break;
      case K::TriggerExit:
        // An exit does not need both colliders enabled, so disabling one can still be reported;
        // ForReceivers still skips inactive objects.
        ForReceivers(world, a, [&](Component* c) { c->OnTriggerExit(b); });
        if (ColliderOf(e.b) && ColliderOf(e.a)) ForReceivers(world, b, [&](Component* c) { c->OnTriggerExit(a); });
        break;
      case K::CollisionEnter: {
        if (!live) break;
        // Both sides are built before any callback runs, while both colliders surely exist. The
        // event's normal points from b toward a and its velocity is a minus b, so a takes them as
        // they are and b gets them negated: (0,1,0) becomes (0,-1,0).
        Collision forA = MakeCollision(b, e.normal, e.impulse, e.point, e.relativeVelocity);
        Collision forB = MakeCollision(a, -e.normal, e.impulse, e.point, -e.relativeVelocity);
        ForReceivers(world, a, [&](Component* c) { c->OnCollisionEnter(forA); });
        if (ColliderOf(e.b) && ColliderOf(e.a) && b->isActiveAndEnabled())
          ForReceivers(world, b, [&](Component* c) { c->OnCollisionEnter(forB); });
        break;
      }
      // Collision exits reach no component.
      case K::CollisionExit:
        break;
    }
  }
  delivering_ = false;
}

}  // namespace engine
