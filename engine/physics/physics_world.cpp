// The world itself: Bullet's set-up, the pair filter, and lookups behind the handles.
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

// Which pairs Bullet looks at: objects of one scene tree (a person and its limbs, a car and the
// driver seated in it) never collide with each other, and two objects that do not move under
// physics (static or kinematic) have nothing to solve. Layers otherwise collide with everything.
struct SameTreeFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
    int g0 = o0->getUserIndex3();
    int g1 = o1->getUserIndex3();
    return g0 == 0 || g0 != g1;
  }
};
SameTreeFilter sameTreeFilter;

// Bullet refreshes the bounds of every active object at the start of each step. Objects that
// physics does not move (static and kinematic ones: the city, the server's copies of cars and
// persons) change pose only through SetColliderPose, SetBodyPose or the capsule mover, which
// refresh their bounds there and then, or by being added again; Bullet's pass would compute the
// same bounds a second time. Only what the solver moves is refreshed here.
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (o->isActive() && !o->isStaticOrKinematicObject()) updateSingleAabb(o);
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl helpers

int PhysicsWorld::Impl::ColliderSlot(const btCollisionObject* object, int childIndex) const {
  if (!object) return -1;
  int slot = object->getUserIndex();
  if (object->getUserIndex2() == kStandaloneCollider) return slot;
  if (object->getUserIndex2() != kBodyObject || slot < 0 || slot >= int(bodies.size())) return -1;
  const BodyRec& b = bodies[slot];
  if (childIndex >= 0 && childIndex < int(b.children.size())) {
    uint32_t c = b.children[childIndex];
    return c == UINT32_MAX ? -1 : int(c);
  }
  if (b.children.size() == 1 && b.children[0] != UINT32_MAX) return int(b.children[0]);
  return -1;
}

void PhysicsWorld::Impl::FillHit(uint32_t slot, Hit& hit) const {
  const ColliderRec& c = colliders[slot];
  hit.collider = IdOf(slot);
  hit.colliderOwner = c.owner;
  if (c.body) {
    hit.body = BodyIdOf(c.body - 1);
    hit.bodyOwner = bodies[c.body - 1].owner;
  }
}

bool PhysicsWorld::Impl::Passes(uint32_t slot, uint32_t mask, Triggers triggers) const {
  const ColliderRec& c = colliders[slot];
  if (!c.alive || !c.enabled) return false;
  if (!(LayerBit(c.layer) & mask)) return false;
  if (c.trigger && triggers == Triggers::Ignore) return false;
  return true;
}

void PhysicsWorld::Impl::AddColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (c.inWorld || !c.enabled || c.body || !c.object) return;
  // Triggers pair with nothing in the broadphase: their overlaps are tested once a step.
  int mask = c.trigger ? 0 : -1;
  world->addCollisionObject(c.object, int(LayerBit(c.layer)), mask);
  c.inWorld = true;
  ForgetStaticTriggerPairs(slot);
}

void PhysicsWorld::Impl::RemoveColliderObject(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  if (!c.inWorld) return;
  world->removeCollisionObject(c.object);
  c.inWorld = false;
  ForgetStaticTriggerPairs(slot);
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.config = new btDefaultCollisionConfiguration();
  m.dispatcher = new btCollisionDispatcher(m.config);
  m.broadphase = new btDbvtBroadphase();
  m.solver = new btSequentialImpulseConstraintSolver();
  m.world = new StepWorld(m.dispatcher, m.broadphase, m.solver, m.config);
  m.world->setGravity(btVector3(0, -9.81f, 0));
  // Only active objects get their bounds refreshed each step; whatever moves a resting object
  // refreshes its bounds itself (SetColliderPose, SetBodyPose, the capsule mover, re-adding).
  m.world->setForceUpdateAllAabbs(false);
  m.broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&sameTreeFilter);
  // Ghost objects and sweeps need the pair cache to know about ghosts.
  m.world->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
}

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (uint32_t i = 0; i < m.joints.size(); ++i) {
    if (m.joints[i].alive) DestroyJoint({i, m.joints[i].generation});
  }
  for (uint32_t i = 0; i < m.bodies.size(); ++i) {
    if (m.bodies[i].alive) DestroyBody({i, m.bodies[i].generation});
  }
  for (uint32_t i = 0; i < m.colliders.size(); ++i) {
    if (m.colliders[i].alive) DestroyCollider({i, m.colliders[i].generation});
  }
  delete m.world;
  delete m.solver;
  delete m.broadphase;
  delete m.dispatcher;
  delete m.config;
}

void PhysicsWorld::SetGravity(glm::vec3 g) {
  if (!Finite(g)) { log::Error("physics: SetGravity with a non-finite vector ignored"); return; }
  Impl& m = *impl_;
  m.world->setGravity(Bt(g));
  for (uint32_t i = 0; i < m.bodies.size(); ++i) if (m.bodies[i].alive) m.ApplyBodyFlags(i);
}
glm::vec3 PhysicsWorld::Gravity() const { return Gl(impl_->world->getGravity()); }

}  // namespace engine::physics
