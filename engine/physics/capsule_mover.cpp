// The capsule mover: collide-and-slide with sweeps, a step-up for low ledges, and a push out of
// anything the capsule ends up inside.
#include <algorithm>
#include <initializer_list>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace engine::physics {
namespace {

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct MoverFilter {
  const PhysicsWorld::Impl* m;
  const btCollisionObject* self;
  uint32_t group;
  uint32_t mask;
  bool Skip(const btCollisionObject* o, int child) const {
    if (o == self) return true;
    int s = m->ColliderSlot(o, child);
    if (s < 0) return true;
    const ColliderRec& c = m->colliders[s];
    if (!c.alive || !c.enabled || c.trigger) return true;
    if (group != 0 && c.group == group) return true;
    return !(LayerBit(c.layer) & mask);
  }
};

// The swept capsule, for a quick separation test against boxes before the exact sweep.
struct SweptCapsule {
  btVector3 a, b;      // axis end points at the start
  btVector3 delta;     // the sweep
  float radius;
  // True when one of the box's own axes separates the box from everything the capsule passes.
  bool MissesBox(const btBoxShape* box, const btTransform& xf, float slack) const {
    btVector3 half = box->getHalfExtentsWithMargin();
    const btMatrix3x3& basis = xf.getBasis();
    for (int i = 0; i < 3; ++i) {
      btVector3 u = basis.getColumn(i);
      float c = u.dot(xf.getOrigin());
      float pa = u.dot(a), pb = u.dot(b), pd = u.dot(delta);
      float lo = std::min({pa, pb, pa + pd, pb + pd}) - radius;
      float hi = std::max({pa, pb, pa + pd, pb + pd}) + radius;
      if (lo > c + half[i] + slack || hi < c - half[i] - slack) return true;
    }
    return false;
  }
};

struct SweepClosest : btCollisionWorld::ConvexResultCallback {
  MoverFilter f;
  btVector3 dir;
  const SweptCapsule* swept = nullptr;
  btVector3 normal{0, 0, 0};
  bool hit = false;
  SweepClosest(const MoverFilter& filter, const btVector3& d) : f(filter), dir(d) {}
  // Falling or standing onto the top of an upright box (the road, a roof) has an exact answer;
  // it is recorded here and spares the general sweep. Anything else goes the general way.
  bool LandOnTop(const btCollisionObject* o) {
    if (!swept || dir.y() > -0.9999f || f.Skip(o, -1)) return false;
    const btTransform& xf = o->getWorldTransform();
    btVector3 up = xf.getBasis().getColumn(1);
    if (up.y() < 0.9999f) return false;
    btVector3 bottom = swept->a.y() < swept->b.y() ? swept->a : swept->b;
    btVector3 local = xf.invXform(bottom);
    btVector3 half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
    if (std::abs(local.x()) > half.x() || std::abs(local.z()) > half.z()) return false;
    float gap = local.y() - half.y() - (swept->radius - 0.01f);
    if (gap < 0) return false;  // already touching or inside: let the general sweep decide
    float t = gap / swept->delta.length();
    if (t > 1) return true;     // out of reach: nothing to do, and nothing to test
    if (!hit || t < m_closestHitFraction) {
      m_closestHitFraction = t;
      normal = up;
      hit = true;
    }
    return true;
  }

  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    if (p->m_collisionFilterGroup == 0 || o == f.self) return false;
    if (o->getUserIndex2() == kStandaloneCollider && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        const_cast<SweepClosest*>(this)->LandOnTop(o)) {
      return false;
    }
    // Most candidates are boxes the capsule slides past or stands on (the road while walking):
    // a cheap test spares the exact sweep against them.
    if (swept && o->getUserIndex2() == kStandaloneCollider && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        swept->MissesBox(static_cast<const btBoxShape*>(o->getCollisionShape()), o->getWorldTransform(), 1e-4f)) {
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (f.Skip(r.m_hitCollisionObject, child)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;  // moving away from or along it
    if (r.m_hitFraction >= m_closestHitFraction && hit) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = n;
    hit = true;
    return r.m_hitFraction;
  }
};

struct Penetrations : btCollisionWorld::ContactResultCallback {
  MoverFilter f;
  btVector3 push{0, 0, 0};
  bool below = false;
  float cosSlope;
  Penetrations(const MoverFilter& filter, float cs) : f(filter), cosSlope(cs) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return p->m_collisionFilterGroup != 0; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() >= 0) return 0;
    bool selfIs0 = w0->getCollisionObject() == f.self;
    const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
    if (f.Skip(other->getCollisionObject(), other->m_index)) return 0;
    // normalWorldOnB points from B to A; we want it pointing toward the capsule.
    btVector3 n = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    btVector3 p = n * -cp.getDistance();
    // Keep the largest push along each axis rather than summing overlapping contacts.
    for (int k = 0; k < 3; ++k) {
      if (std::abs(p[k]) > std::abs(push[k])) push[k] = p[k];
    }
    if (n.y() > cosSlope) below = true;
    return 0;
  }
};

}  // namespace

CapsuleMove PhysicsWorld::MoveCapsule(ColliderId id, glm::vec3 motion, const CapsuleMoveSettings& s) {
  Impl& m = *impl_;
  CapsuleMove out;
  ColliderRec* r = m.Get(id);
  if (!r) return out;
  if (r->body || r->shape.type != ShapeType::Capsule) {
    log::Error("physics: MoveCapsule needs a capsule collider without a rigid body");
    return out;
  }
  if (!r->enabled) return out;
  if (!Finite(motion)) {
    log::Error("physics: MoveCapsule with a non-finite motion ignored");
    return out;
  }
  btConvexShape* shape = static_cast<btConvexShape*>(r->btShape);
  const float capsuleRadius = static_cast<btCapsuleShape*>(r->btShape)->getRadius();
  const float halfAxis = static_cast<btCapsuleShape*>(r->btShape)->getHalfHeight();
  const float skin = std::max(0.001f, s.skinWidth);
  const float cosSlope = std::cos(glm::radians(std::clamp(s.slopeLimit, 0.0f, 90.0f)));
  MoverFilter filter{&m, r->object, r->group, s.mask};
  btQuaternion rot = Bt(glm::normalize(r->pose.rotation));
  glm::vec3 offset = r->pose.rotation * (r->shape.center * r->scale);
  glm::vec3 start = r->pose.position + offset;  // capsule centre
  glm::vec3 pos = start;

  // Sweeps the capsule from pos along delta; moves up to a skin short of what it meets.
  // Returns the part of delta left over and the normal hit (zero if none).
  auto sweep = [&](glm::vec3& p, glm::vec3 delta, glm::vec3& normal) -> glm::vec3 {
    normal = glm::vec3(0);
    float len = glm::length(delta);
    if (len < 1e-7f) return glm::vec3(0);
    glm::vec3 dir = delta / len;
    btTransform from(rot, Bt(p)), to(rot, Bt(p + dir * (len + skin)));
    SweepClosest cb(filter, Bt(dir));
    SweptCapsule sc;
    btVector3 axis = quatRotate(rot, btVector3(0, halfAxis, 0));
    sc.a = Bt(p) + axis;
    sc.b = Bt(p) - axis;
    sc.delta = Bt(dir * (len + skin));
    sc.radius = capsuleRadius + 0.01f;
    cb.swept = &sc;
    m.world->convexSweepTest(shape, from, to, cb, 0);
    if (!cb.hit) {
      p += delta;
      return glm::vec3(0);
    }
    if (cb.m_closestHitFraction <= 1e-5f) r->recover = true;  // started in contact: check overlaps
    float travel = std::clamp(cb.m_closestHitFraction * (len + skin) - skin, 0.0f, len);
    p += dir * travel;
    normal = glm::normalize(Gl(cb.normal));
    return dir * (len - travel);
  };

  auto classify = [&](glm::vec3 n) {
    if (n.y > cosSlope) out.grounded = true;
    else if (n.y < -0.7f) out.above = true;
    else out.sides = true;
  };

  // Collide and slide: walkable floors keep the motion in their plane; walls and ceilings take
  // out the part of the motion going into them, never adding climb.
  auto slide = [&](glm::vec3& p, glm::vec3 delta, bool record) {
    glm::vec3 remaining = delta;
    for (int iter = 0; iter < 4 && glm::length(remaining) > 1e-6f; ++iter) {
      glm::vec3 n;
      glm::vec3 rest = sweep(p, remaining, n);
      if (n == glm::vec3(0)) break;
      if (record) classify(n);
      if (n.y > cosSlope) {
        rest -= n * glm::dot(rest, n);
        if (delta.y <= 0 && glm::length(glm::vec2(delta.x, delta.z)) < 1e-6f) rest = glm::vec3(0);
      } else {
        glm::vec3 wall = n;
        if (n.y >= -0.7f) {  // a wall: push back only sideways
          wall.y = 0;
          float wl = glm::length(wall);
          wall = wl > 1e-6f ? wall / wl : n;
        }
        rest -= wall * glm::dot(rest, wall);
        if (rest.y > 0 && delta.y <= 0) rest.y = 0;
      }
      remaining = rest;
    }
  };

  glm::vec3 horizontal(motion.x, 0, motion.z);
  glm::vec3 vertical(0, motion.y, 0);

  if (glm::length(horizontal) > 1e-7f) {
    glm::vec3 before = pos;
    bool oldSides = out.sides;
    slide(pos, horizontal, true);
    glm::vec3 done = pos - before;
    // Blocked with ground under the feet: try again one step higher, and keep that if it gets
    // farther and lands on walkable ground.
    float wanted = glm::length(horizontal);
    if (s.stepOffset > 0 && out.sides && glm::length(done) < wanted * 0.9f && motion.y <= 0) {
      glm::vec3 p = before;
      glm::vec3 n;
      sweep(p, glm::vec3(0, s.stepOffset, 0), n);
      float lifted = p.y - before.y;
      CapsuleMove saved = out;
      out.sides = oldSides;
      slide(p, horizontal, true);
      glm::vec3 down(0, -(lifted + skin * 2), 0);
      glm::vec3 rest = sweep(p, down, n);
      (void)rest;
      // A ledge, not a steep slope: what lies straight under the feet must be walkable (the
      // round bottom may rest on the ledge's edge, whose normal says little).
      bool landed = false;
      if (n != glm::vec3(0)) {
        glm::vec3 feet = p - r->pose.rotation * glm::vec3(0, halfAxis, 0);
        auto under = Raycast(feet, glm::vec3(0, -1, 0), capsuleRadius + s.stepOffset + skin * 2, s.mask,
                             Triggers::Ignore, r->group);
        landed = n.y > cosSlope || (under && under->normal.y > cosSlope);
      }
      float gainedStep = glm::length(glm::vec2(p.x - before.x, p.z - before.z));
      float gainedFlat = glm::length(glm::vec2(done.x, done.z));
      if (landed && gainedStep > gainedFlat + 1e-4f) {
        pos = p;
        out.grounded = true;
        out.sides = oldSides;
      } else {
        out = saved;
      }
    }
  }
  if (std::abs(vertical.y) > 1e-7f) slide(pos, vertical, true);

  // Push out of whatever the capsule overlaps. Sweeps keep it out of what it moves into, and
  // dynamic bodies that move into it are pushed back by the solver, so this is needed only after
  // a teleport, a resize or a sweep that began in contact.
  for (int iter = 0; iter < 2 && r->recover; ++iter) {
    r->object->setWorldTransform(btTransform(rot, Bt(pos)));
    Penetrations pen(filter, cosSlope);
    m.world->contactTest(r->object, pen);
    if (pen.push.length2() < 1e-10f) {
      r->recover = false;
      break;
    }
    glm::vec3 push = Gl(pen.push);
    if (pen.below) out.grounded = out.grounded || motion.y <= 0;
    pos += push;
  }

  out.displacement = pos - start;
  r->pose.position = pos - offset;
  int flags = r->object->getCollisionFlags();
  if (flags & btCollisionObject::CF_STATIC_OBJECT) {
    r->object->setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
    r->object->setActivationState(DISABLE_DEACTIVATION);
  }
  r->object->setWorldTransform(btTransform(rot, Bt(pos)));
  if (r->inWorld) m.world->updateSingleAabb(r->object);
  ++r->moves;
  return out;
}

}  // namespace engine::physics
