// After each step: which collider pairs began or stopped touching, and which colliders entered
// or left each trigger. Events are queued in a fixed order (pair order) so runs repeat exactly.
#include <algorithm>
#include <map>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/world_impl.h"

namespace engine::physics {
namespace {

glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct PairState {
  float impulse = 0;
  float strongest = -1;
  glm::vec3 point{0};
  glm::vec3 normal{0};  // from second toward first
  glm::vec3 relVel{0};  // first minus second
};

glm::vec3 PointVelocity(const btCollisionObject* o, const btVector3& p) {
  const btRigidBody* rb = btRigidBody::upcast(o);
  if (!rb) return glm::vec3(0);
  return Gl(rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()));
}

// A trigger and a collider, both standalone (not on a body), that have been tested keep their
// answer until one of them moves, changes or leaves the world: the pair is not tested again
// (pick-ups resting on the ground would otherwise cost a narrow-phase test every step).
struct TriggerCollector : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl& m;
  const btCollisionObject* trigger;
  uint32_t triggerSlot;
  std::vector<int> found;
  mutable std::vector<uint32_t> carried;     // static pairs known to overlap
  mutable std::vector<uint32_t> firstTests;  // static pairs tested now for the first time
  TriggerCollector(const PhysicsWorld::Impl& impl, const btCollisionObject* t, uint32_t slot)
      : m(impl), trigger(t), triggerSlot(slot) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (p->m_collisionFilterGroup == 0) return false;
    const auto* other = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!other || other->getUserIndex2() != kStandaloneCollider) return true;
    uint32_t slot = uint32_t(other->getUserIndex());
    PairKey key{triggerSlot, slot};
    auto it = m.staticTriggerPairs.find(key);
    if (it == m.staticTriggerPairs.end() || it->second.first != m.colliders[triggerSlot].moves ||
        it->second.second != m.colliders[slot].moves) {
      firstTests.push_back(slot);
      return true;
    }
    if (m.triggering.count(key)) carried.push_back(slot);
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == trigger ? w1 : w0;
    int s = m.ColliderSlot(other->getCollisionObject(), other->m_index);
    if (s < 0) return 0;
    const ColliderRec& c = m.colliders[s];
    if (!c.alive || !c.enabled || c.trigger) return 0;
    found.push_back(s);
    return 0;
  }
};

}  // namespace

void PhysicsWorld::Impl::ForgetPairs(uint32_t slot) {
  for (auto* pairs : {&touching, &triggering}) {
    for (auto it = pairs->begin(); it != pairs->end();) {
      if (it->first.first == slot || it->first.second == slot) it = pairs->erase(it);
      else ++it;
    }
  }
  ForgetStaticTriggerPairs(slot);
}

void PhysicsWorld::Impl::ForgetStaticTriggerPairs(uint32_t slot) {
  for (auto it = staticTriggerPairs.begin(); it != staticTriggerPairs.end();) {
    if (it->first.first == slot || it->first.second == slot) it = staticTriggerPairs.erase(it);
    else ++it;
  }
}

void PhysicsWorld::Impl::GatherContacts() {
  std::map<PairKey, PairState> now;
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* a = man->getBody0();
    const btCollisionObject* b = man->getBody1();
    for (int p = 0; p < man->getNumContacts(); ++p) {
      const btManifoldPoint& pt = man->getContactPoint(p);
      if (pt.getDistance() > 0.005f && pt.getAppliedImpulse() <= 0) continue;
      int ca = ColliderSlot(a, pt.m_index0);
      int cb = ColliderSlot(b, pt.m_index1);
      if (ca < 0 || cb < 0 || ca == cb) continue;
      bool swap = ca > cb;
      PairKey key = swap ? PairKey(cb, ca) : PairKey(ca, cb);
      PairState& s = now[key];
      float imp = pt.getAppliedImpulse();
      s.impulse += imp;
      if (imp > s.strongest) {
        s.strongest = imp;
        s.point = Gl(pt.getPositionWorldOnB());
        glm::vec3 nrm = Gl(pt.m_normalWorldOnB);  // from b toward a
        glm::vec3 rel = PointVelocity(a, pt.getPositionWorldOnA()) - PointVelocity(b, pt.getPositionWorldOnB());
        s.normal = swap ? -nrm : nrm;
        s.relVel = swap ? -rel : rel;
      }
    }
  }
  for (auto& [key, s] : now) {
    if (touching.count(key)) continue;
    ContactEvent e{ContactKind::CollisionEnter, IdOf(key.first), IdOf(key.second), s.impulse, s.point, s.normal, s.relVel};
    events.push_back(e);
  }
  for (auto& [key, v] : touching) {
    (void)v;
    if (now.count(key)) continue;
    events.push_back({ContactKind::CollisionExit, IdOf(key.first), IdOf(key.second), 0, {}, {}, {}});
  }
  touching.clear();
  for (auto& [key, s] : now) touching[key] = true;
}

void PhysicsWorld::Impl::GatherTriggers() {
  std::map<PairKey, bool> now;  // (trigger, other), in that order
  for (uint32_t i : triggerSlots) {
    ColliderRec& t = colliders[i];
    if (!t.alive || !t.trigger || !t.inWorld) continue;
    TriggerCollector cb(*this, t.object, i);
    world->contactTest(t.object, cb);
    for (int s : cb.found) now[{i, uint32_t(s)}] = true;
    for (uint32_t s : cb.carried) now[{i, s}] = true;
    for (uint32_t s : cb.firstTests) staticTriggerPairs[{i, s}] = {t.moves, colliders[s].moves};
  }
  for (auto& [key, v] : now) {
    (void)v;
    if (!triggering.count(key)) events.push_back({ContactKind::TriggerEnter, IdOf(key.first), IdOf(key.second), 0, {}, {}, {}});
  }
  for (auto& [key, v] : triggering) {
    (void)v;
    if (!now.count(key)) events.push_back({ContactKind::TriggerExit, IdOf(key.first), IdOf(key.second), 0, {}, {}, {}});
  }
  triggering.swap(now);
}

}  // namespace engine::physics
