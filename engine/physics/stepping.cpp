// The step, its listeners, and the hooks engine/vehicle uses.
#include <algorithm>
#include <string>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"
#include "engine/physics/bt_convert.h"

namespace engine::physics {
namespace {


}  // namespace

// --- bridge for engine/vehicle ---

btRigidBody* BulletBody(PhysicsWorld& world, BodyId id) {
  BodyRec* b = world.impl().Get(id);
  return b ? b->rb : nullptr;
}
btDiscreteDynamicsWorld* BulletWorld(PhysicsWorld& world) { return world.impl().world; }
void AddBodyAction(PhysicsWorld& world, BodyId body, btActionInterface* action, std::function<void()> onBodyGone) {
  PhysicsWorld::Impl& m = world.impl();
  // A stale handle registers nothing, and onBodyGone is then discarded without being called.
  if (!m.Get(body)) return;
  m.actions.push_back({body.index, action, std::move(onBodyGone)});
  m.world->addAction(action);
}
// Only the link to the world is cut: onBodyGone does not run, and the action object is not
// deleted.
void RemoveBodyAction(PhysicsWorld& world, btActionInterface* action) {
  PhysicsWorld::Impl& m = world.impl();
  for (size_t i = 0; i < m.actions.size(); ++i) {
    if (m.actions[i].action != action) continue;
    m.actions.erase(m.actions.begin() + long(i));
    m.world->removeAction(action);
    return;
  }
}

// --- stepping --------------------------------------------------------------------------------

int PhysicsWorld::AddStepListener(std::function<void(float)> fn) {
  int id = impl_->nextListener++;
  impl_->listeners.push_back({id, std::move(fn)});
  return id;
}
// During a step the entry is only blanked, because erasing it would shift the later ones under
// Step's index and one could be skipped.
void PhysicsWorld::RemoveStepListener(int id) {
  auto& l = impl_->listeners;
  for (auto& e : l) if (e.first == id) e.second = nullptr;  // removed after the walk
  if (!impl_->stepping) l.erase(std::remove_if(l.begin(), l.end(), [](auto& e) { return !e.second; }), l.end());
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (m.stepping) { log::Error("physics: Step called from inside a step; ignored"); return; }
  // The negation catches NaN as well; infinity needs the second test.
  if (!(dt > 0) || !std::isfinite(dt)) { log::Error("physics: Step needs a positive time step; ignored"); return; }
  m.stepping = true;
  m.lastDt = dt;
  // The size is read again on each turn, so a listener added during the walk already runs in this
  // step.
  for (size_t i = 0; i < m.listeners.size(); ++i) {
    auto fn = m.listeners[i].second;  // a copy: a listener may add listeners
    if (fn) fn(dt);
  }
  m.inBullet = true;
  // With 0 substeps Bullet advances by exactly dt in one go, keeping no remainder for a later
  // call.
  m.world->stepSimulation(dt, 0, dt);
  m.inBullet = false;
  ++m.steps;
  m.GatherContacts();
  m.GatherTriggers();
  m.stepping = false;
  auto& l = m.listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [](auto& e) { return !e.second; }), l.end());
  auto joints = std::move(m.deferredJoints);
  auto bodies = std::move(m.deferredBodies);
  auto colliders = std::move(m.deferredColliders);
  m.deferredJoints.clear();
  m.deferredBodies.clear();
  m.deferredColliders.clear();
  // Joints go before bodies because a Bullet constraint refers to the bodies it links. The loops
  // run after stepping is cleared, over lists moved out of m.
  for (JointId j : joints) DestroyJoint(j);
  for (BodyId b : bodies) DestroyBody(b);
  for (ColliderId c : colliders) DestroyCollider(c);
}

std::vector<ContactEvent> PhysicsWorld::TakeEvents() {
  std::vector<ContactEvent> out;
  // The swap leaves the queue empty, so each event is handed out once.
  out.swap(impl_->events);
  return out;
}
bool PhysicsWorld::Stepping() const { return impl_->stepping; }
long long PhysicsWorld::StepCount() const { return impl_->steps; }

}  // namespace engine::physics
