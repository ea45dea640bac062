// Joints: hinges and ball joints between bodies.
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

// --- joints ----------------------------------------------------------------------------------

namespace {
// Takes ownership of c, which DestroyJoint later deletes. a and b are body slots plus one, so 0
// can stand for no body. A reused slot keeps the generation DestroyJoint moved on, so ids from its
// earlier use no longer match.
JointId AddJoint(PhysicsWorld::Impl& m, btTypedConstraint* c, uint32_t a, uint32_t b) {
  uint32_t slot;
  if (!m.freeJoints.empty()) { slot = m.freeJoints.back(); m.freeJoints.pop_back(); }
  else { slot = uint32_t(m.joints.size()); m.joints.emplace_back(); }
  // Taken only after emplace_back, which may move the records.
  JointRec& j = m.joints[slot];
  j.alive = true;
  j.constraint = c;
  j.a = a;
  j.b = b;
  // The true turns off collision between the two joined bodies.
  m.world->addConstraint(c, true);
  return {slot, j.generation};
}
}  // namespace

// Anchor and axis come in world space and are stored in each body's centre-of-mass frame. For an
// unrotated body at (2,0,0), an anchor of (3,0,0) becomes (1,0,0).
JointId PhysicsWorld::CreateHinge(BodyId a, BodyId b, glm::vec3 anchor, glm::vec3 axis) {
  Impl& m = *impl_;
  BodyRec* ba = m.Get(a);
  BodyRec* bb = m.Get(b);
  if (!ba) { log::Error("physics: CreateHinge needs a live first body"); return {}; }
  // A stale second handle is refused; treated as absent, it would silently tie the first body to
  // the world.
  if (bool(b) && !bb) { log::Error("physics: CreateHinge with a stale second body"); return {}; }
  // The length test keeps normalize from dividing by almost zero.
  if (!Finite(anchor) || !Finite(axis) || glm::length(axis) < 1e-6f) { log::Error("physics: CreateHinge needs a finite anchor and a non-zero axis"); return {}; }
  axis = glm::normalize(axis);
  btTransform ia = ba->rb->getCenterOfMassTransform().inverse();
  btVector3 pa = ia * Bt(anchor);
  btVector3 xa = ia.getBasis() * Bt(axis);
  btHingeConstraint* h;
  if (bb) {
    btTransform ib = bb->rb->getCenterOfMassTransform().inverse();
    h = new btHingeConstraint(*ba->rb, *bb->rb, pa, ib * Bt(anchor), xa, ib.getBasis() * Bt(axis));
  } else {
    h = new btHingeConstraint(*ba->rb, pa, xa);
  }
  ba->rb->activate(true);
  return AddJoint(m, h, a.index + 1, bb ? b.index + 1 : 0);
}

JointId PhysicsWorld::CreateBallJoint(BodyId a, BodyId b, glm::vec3 anchor) {
  Impl& m = *impl_;
  BodyRec* ba = m.Get(a);
  BodyRec* bb = m.Get(b);
  if (!ba) { log::Error("physics: CreateBallJoint needs a live first body"); return {}; }
  if (bool(b) && !bb) { log::Error("physics: CreateBallJoint with a stale second body"); return {}; }
  if (!Finite(anchor)) { log::Error("physics: CreateBallJoint needs a finite anchor"); return {}; }
  btVector3 pa = ba->rb->getCenterOfMassTransform().inverse() * Bt(anchor);
  btPoint2PointConstraint* p;
  if (bb) p = new btPoint2PointConstraint(*ba->rb, *bb->rb, pa, bb->rb->getCenterOfMassTransform().inverse() * Bt(anchor));
  else p = new btPoint2PointConstraint(*ba->rb, pa);
  return AddJoint(m, p, a.index + 1, bb ? b.index + 1 : 0);
}

void PhysicsWorld::DestroyJoint(JointId id) {
  Impl& m = *impl_;
  if (id.index >= m.joints.size()) return;
  JointRec& j = m.joints[id.index];
  if (!j.alive || j.generation != id.generation) return;
  // Bullet may be using the constraint during a step, so the id is queued and the joint stays
  // alive for now.
  if (m.stepping) { m.deferredJoints.push_back(id); return; }
  // The world must let go of the constraint before it is deleted. The bodies are woken so that a
  // sleeping one reacts to losing its hold; their records must still exist, which is why the
  // world's destructor destroys joints before bodies.
  m.world->removeConstraint(j.constraint);
  if (j.a) m.bodies[j.a - 1].rb->activate(true);
  if (j.b) m.bodies[j.b - 1].rb->activate(true);
  delete j.constraint;
  j.constraint = nullptr;
  j.alive = false;
  // Generation 0 marks an empty handle, so 0xffffffff wraps to 1 instead.
  j.generation = j.generation + 1 == 0 ? 1 : j.generation + 1;
  m.freeJoints.push_back(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const {
  const Impl& m = *impl_;
  return id.index < m.joints.size() && m.joints[id.index].alive && m.joints[id.index].generation == id.generation;
}

}  // namespace engine::physics
