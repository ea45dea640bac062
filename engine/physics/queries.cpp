// Ray casts, line casts, sphere sweeps and overlap spheres.
#include <algorithm>
#include <string>
#include <unordered_map>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_shapes.h"
#include "engine/physics/world_impl.h"

namespace engine::physics {
namespace {

btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool IsMesh(const btCollisionObject* o) {
  return o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// Checks a cast's arguments; logs what is wrong under the call's name.
bool CheckCast(const char* call, glm::vec3 origin, glm::vec3& direction, float& maxDistance,
               bool allowZeroTravel) {
  // The first bad argument ends the checks and is the one logged. On success the caller's own
  // direction has become a unit vector and its maxDistance is clamped, since both come in by
  // reference.
  if (!Finite(origin)) { log::Error(std::string("physics: ") + call + " origin is not finite; no hit"); return false; }
  // Infinity passes as a distance and is cut to kMaxCastDistance below.
  if (!Finite(direction) || std::isnan(maxDistance)) { log::Error(std::string("physics: ") + call + " direction or distance is NaN; no hit"); return false; }
  maxDistance = std::min(maxDistance, kMaxCastDistance);
  float len = glm::length(direction);
  if (len < 1e-12f) {
    // With no travel the direction is not needed, so a tiny one becomes exactly zero instead of
    // being divided by its length.
    if (allowZeroTravel && maxDistance <= 0) { direction = glm::vec3(0); return true; }
    log::Error(std::string("physics: ") + call + " direction is zero; no hit");
    return false;
  }
  direction /= len;
  return true;
}

bool CheckRadius(const char* call, float radius) {
  // The negated comparison also refuses NaN, for which radius > 0 is false.
  if (!(radius > 0) || !std::isfinite(radius)) {
    log::Error(std::string("physics: ") + call + " radius must be positive and finite (got " + std::to_string(radius) + "); no hit");
    return false;
  }
  return true;
}

// Sort key shared by overlaps and sweeps: distance, then creation order.
void SortHits(const PhysicsWorld::Impl& m, std::vector<Hit>& hits) {
  // Hits are gathered in an unordered_map, so their incoming order means nothing and the serial
  // has to settle equal distances. It is looked up through collider.index, so FillHit must have
  // run on the hits first.
  std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return m.colliders[a.collider.index].serial < m.colliders[b.collider.index].serial;
  });
}

// The closest hit of one ray: the broadphase hands over the objects whose boxes the ray crosses,
// and primitives are tested exactly here (Bullet's general convex cast is several times slower);
// meshes and hulls go through Bullet's own single-object ray test.
struct ClosestRay : btBroadphaseRayCallback {
  const PhysicsWorld::Impl& m;
  uint32_t mask;
  Triggers triggers;
  uint32_t ignoreGroup;
  btVector3 from, to;
  // Nearest hit so far as a fraction of from..to; it means something only once slot is no longer
  // -1.
  float fraction = 1;
  int slot = -1;
  glm::vec3 normal{0};

  ClosestRay(const PhysicsWorld::Impl& impl, uint32_t mk, Triggers t, uint32_t ig, const btVector3& f, const btVector3& e)
      : m(impl), mask(mk), triggers(t), ignoreGroup(ig), from(f), to(e) {
    // These base members drive the broadphase's box test. dir has unit length, so m_lambda_max is
    // the length of the whole ray; a zero component gets a huge inverse instead of a division by
    // zero.
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool Wanted(int s) const {
    // A negative slot must be refused before it is cast or used as an index.
    if (s < 0 || !m.Passes(uint32_t(s), mask, triggers)) return false;
    return ignoreGroup == 0 || m.colliders[s].group != ignoreGroup;
  }

  void Offer(int s, float t, const glm::vec3& n) {
    // The first hit is taken whatever its fraction, so one at the very end of the ray (t = 1)
    // counts. After that only a strictly nearer hit replaces it; on a tie the earlier offer stays.
    if (t >= fraction && slot >= 0) return;
    fraction = t;
    slot = s;
    normal = n;
  }

  // One shape at a world transform; `object` is for the general path.
  void TestShape(int s, const btCollisionObject* object, const btCollisionShape* shape, const btTransform& xf) {
    const ColliderRec& c = m.colliders[s];
    // Mirrored (negative) scales give the same primitive, so sizes use the absolute scale.
    glm::vec3 k = glm::abs(c.scale);
    btTransform inv = xf.inverse();
    // d keeps the full length of the ray, and a rigid transform leaves proportions along it
    // unchanged. The t found in the shape's frame can therefore be compared directly with the
    // fractions of other shapes.
    glm::vec3 p = Gl(inv * from), d = Gl(inv.getBasis() * (to - from));
    RayShapeHit h;
    bool hit = false;
    switch (c.shape.type) {
      case ShapeType::Box: hit = RayBox(p, d, c.shape.size * k * 0.5f, h); break;
      case ShapeType::Sphere: hit = RaySphere(p, d, c.shape.radius * std::max({k.x, k.y, k.z}), h); break;
      case ShapeType::Capsule: {
        // The radius follows the wider of x and z, and what the two caps leave of the height is
        // the straight part, halved for RayCapsule. Height 2 and radius 0.5 unscaled give a half
        // length of 0.5; with x scaled by 2 the radius is 1, nothing is left, and the capsule is
        // tested as a sphere.
        float r = c.shape.radius * std::max(k.x, k.z);
        hit = RayCapsule(p, d, r, std::max(0.0f, c.shape.height * k.y - 2 * r) * 0.5f, h);
        break;
      }
      case ShapeType::Mesh: {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        btTransform rf(btQuaternion::getIdentity(), from), rt(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(rf, rt, const_cast<btCollisionObject*>(object), shape, xf, cb);
        // Fraction 0 on a hull means that the ray starts inside it, which is not reported. A
        // triangle mesh is a surface without an inside, so there a hit at the very start is kept.
        if (cb.hasHit() && (cb.m_closestHitFraction > 0 || IsMesh(object))) Offer(s, cb.m_closestHitFraction, glm::normalize(Gl(cb.m_hitNormalWorld)));
        return;
      }
    }
    // Scale is already in the sizes, so rotating the normal is enough to bring it to world space.
    if (hit) Offer(s, h.t, Gl(xf.getBasis() * Bt(h.normal)));
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // A coarse test on the whole object; Wanted then checks the layer of each collider, as one
    // body object can hold several.
    if (!(uint32_t(proxy->m_collisionFilterGroup) & mask)) return true;
    const btCollisionObject* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The second user index tells the kind of object, and with it whether the first one is a
    // collider slot or a body index.
    if (o->getUserIndex2() == kStandaloneCollider) {
      int s = o->getUserIndex();
      if (Wanted(s)) TestShape(s, o, o->getCollisionShape(), o->getWorldTransform());
    } else if (o->getUserIndex2() == kBodyObject) {
      const BodyRec& b = m.bodies[o->getUserIndex()];
      const btCompoundShape* cs = b.compound;
      // children runs parallel to the compound's child shapes, and the loop stays within the
      // shorter of the two. A UINT32_MAX entry has no collider and becomes -1, which Wanted
      // refuses.
      for (int i = 0; i < cs->getNumChildShapes() && i < int(b.children.size()); ++i) {
        int s = b.children[i] == UINT32_MAX ? -1 : int(b.children[i]);
        if (!Wanted(s)) continue;
        // A child's transform is relative to the body, so the two are multiplied to place it in
        // the world.
        TestShape(s, o, cs->getChildShape(i), o->getWorldTransform() * cs->getChildTransform(i));
      }
    }
    // Continue even after a hit: an object whose box is crossed later may still hold the nearer
    // shape.
    return true;
  }
};

// Every collider a sweep touches, nearest contact per collider.
struct AllSweep : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld::Impl& m;
  uint32_t mask;
  Triggers triggers;
  std::unordered_map<int, Hit> best;
  AllSweep(const PhysicsWorld::Impl& impl, uint32_t mk, Triggers t) : m(impl), mask(mk), triggers(t) {}
  // Replaces Bullet's own group and mask pair test, so that the query's mask alone decides.
  bool needsCollision(btBroadphaseProxy* p) const override { return (uint32_t(p->m_collisionFilterGroup) & mask) != 0; }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // For a compound, Bullet passes the child's index in m_triangleIndex; ColliderSlot needs it to
    // tell a body's colliders apart.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    int s = m.ColliderSlot(r.m_hitCollisionObject, child);
    if (s < 0 || !m.Passes(uint32_t(s), mask, triggers)) return m_closestHitFraction;
    if (r.m_hitFraction <= 0) return m_closestHitFraction;  // the start overlap pass reports those
    auto it = best.find(s);
    // One collider can report several contacts, such as the triangles of a mesh; the nearest one
    // stays.
    if (it != best.end() && it->second.distance <= r.m_hitFraction) return m_closestHitFraction;
    Hit h;
    h.distance = r.m_hitFraction;  // a fraction for now; scaled by the caller
    h.point = Gl(r.m_hitPointLocal);  // Bullet gives sweep hit points in world space
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = Gl(n);
    best[s] = h;
    return m_closestHitFraction;  // keep collecting
  }
};

// Turns the contacts between the probe sphere and the world into one hit per collider, keeping the
// one whose surface is nearest to the centre.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl& m;
  const btCollisionObject* query;
  glm::vec3 centre;
  float radius;
  uint32_t mask;
  Triggers triggers;
  std::unordered_map<int, Hit> best;
  OverlapCollector(const PhysicsWorld::Impl& impl, const btCollisionObject* q, glm::vec3 c, float r, uint32_t mk, Triggers t)
      : m(impl), query(q), centre(c), radius(r), mask(mk), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return (uint32_t(p->m_collisionFilterGroup) & mask) != 0; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports pairs that are close but apart; a gap of up to 1e-4 still counts as
    // touching.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe can be on either side of the pair.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
    int s = m.ColliderSlot(other->getCollisionObject(), other->m_index);
    if (s < 0 || !m.Passes(uint32_t(s), mask, triggers)) return 0;
    // Contact distance is negative when penetrating, so adding the radius gives the distance from
    // centre to surface. With radius 1, a depth of 0.3 gives 0.7; a depth of 1.2 means the centre
    // is inside and gives 0.
    float d = std::max(0.0f, radius + cp.getDistance());
    glm::vec3 pa = Gl(cp.getPositionWorldOnA()), pb = Gl(cp.getPositionWorldOnB());
    // One point lies on the probe's surface, a radius away from the centre; the other lies on the
    // collider and is the nearer one when that surface cuts the sphere.
    glm::vec3 p = glm::length(pa - centre) < glm::length(pb - centre) ? pa : pb;
    auto it = best.find(s);
    if (it != best.end() && it->second.distance <= d) return 0;
    Hit h;
    h.distance = d;
    h.point = p;
    // Points from the contact to the centre. When the two coincide there is no direction to
    // normalise, so up is used.
    h.normal = glm::length(centre - p) > 1e-6f ? glm::normalize(centre - p) : glm::vec3(0, 1, 0);
    best[s] = h;
    return 0;
  }
};

// Expects a radius and centre that the caller has checked. The probe lives on the stack and is
// never added to the world, so other queries cannot meet it.
std::vector<Hit> Overlaps(const PhysicsWorld::Impl& m, glm::vec3 centre, float radius, uint32_t mask,
                          Triggers triggers) {
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(centre)));
  OverlapCollector cb(m, &probe, centre, radius, mask, triggers);
  m.world->contactTest(&probe, cb);
  std::vector<Hit> hits;
  hits.reserve(cb.best.size());
  for (auto& [slot, h] : cb.best) {
    Hit out = h;
    m.FillHit(uint32_t(slot), out);
    hits.push_back(out);
  }
  SortHits(m, hits);
  return hits;
}

}  // namespace

// Checks and normalises the arguments, lets ClosestRay gather the nearest hit from the broadphase,
// then turns its fraction into a distance and a point.
std::optional<Hit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         uint32_t mask, Triggers triggers, uint32_t ignoreGroup) const {
  if (!CheckCast("Raycast", origin, direction, maxDistance, false)) return std::nullopt;
  // A distance of zero or less is an ordinary miss and is not logged.
  if (!(maxDistance > 0)) return std::nullopt;
  const Impl& m = *impl_;
  btVector3 from = Bt(origin), to = Bt(origin + direction * maxDistance);
  ClosestRay cb(m, mask, triggers, ignoreGroup, from, to);
  m.broadphase->rayTest(from, to, cb);
  if (cb.slot < 0) return std::nullopt;
  Hit h;
  // Must use the clamped maxDistance that also placed the end point: fraction 0.25 of 20 is 5.
  h.distance = cb.fraction * maxDistance;
  h.point = origin + direction * h.distance;
  h.normal = glm::normalize(cb.normal);
  m.FillHit(uint32_t(cb.slot), h);
  return h;
}

std::optional<Hit> PhysicsWorld::Linecast(glm::vec3 from, glm::vec3 to, uint32_t mask,
                                          Triggers triggers) const {
  // Tested here so that the error names Linecast and not Raycast.
  if (!Finite(from) || !Finite(to)) { log::Error("physics: Linecast end points are not finite; no hit"); return std::nullopt; }
  glm::vec3 d = to - from;
  float len = glm::length(d);
  // Coinciding end points are a silent miss; this also keeps the division below from dividing by
  // zero.
  if (len < 1e-9f) return std::nullopt;
  return Raycast(from, d / len, len, mask, triggers);
}

std::vector<Hit> PhysicsWorld::SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                             float maxDistance, uint32_t mask,
                                             Triggers triggers) const {
  if (!CheckRadius("SphereCast", radius)) return {};
  // Runs before CheckCast, so a negative or NaN distance becomes a plain overlap test instead of
  // an error.
  if (!(maxDistance > 0)) maxDistance = 0;
  if (!CheckCast("SphereCast", origin, direction, maxDistance, true)) return {};
  const Impl& m = *impl_;
  // Sorted by surface distance here. The loop below sets those distances to 0, so the order could
  // not be rebuilt from them later.
  std::vector<Hit> hits = Overlaps(m, origin, radius, mask, triggers);
  // The direction is zero only when there is no travel; up stands in for it then.
  glm::vec3 backNormal = glm::length(direction) > 0 ? -direction : glm::vec3(0, 1, 0);
  for (Hit& h : hits) {  // what overlaps at the start: distance 0, facing the sweep
    h.distance = 0;
    h.normal = backNormal;
  }
  if (maxDistance > 0) {
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), Bt(origin));
    btTransform to(btQuaternion::getIdentity(), Bt(origin + direction * maxDistance));
    AllSweep cb(m, mask, triggers);
    m.world->convexSweepTest(&sphere, from, to, cb, 0);
    std::vector<Hit> swept;
    for (auto& [slotKey, h] : cb.best) {
      const uint32_t slot = uint32_t(slotKey);  // a plain copy: lambdas cannot capture bindings (C++20, clang 14)
      // A collider overlapped at the start can also report a contact further along, and it must
      // appear once only.
      bool already = std::any_of(hits.begin(), hits.end(), [&](const Hit& x) { return x.collider.index == slot; });
      if (already) continue;
      Hit out = h;
      // The sweep stored a fraction of the travel: 0.25 of a travel of 8 becomes 2.
      out.distance = h.distance * maxDistance;
      m.FillHit(uint32_t(slot), out);
      swept.push_back(out);
    }
    // The swept hits are sorted on their own and appended, which keeps the starting overlaps in
    // front.
    SortHits(m, swept);
    hits.insert(hits.end(), swept.begin(), swept.end());
  }
  return hits;
}

std::optional<Hit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                            float maxDistance, uint32_t mask,
                                            Triggers triggers) const {
  // Collects and sorts the full list first, so this costs as much as SphereCastAll.
  std::vector<Hit> hits = SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
  if (hits.empty()) return std::nullopt;
  // The same test that SphereCastAll uses to choose a pure overlap, so NaN and negative distances
  // agree in both. The nearest overlap is then the answer.
  bool zeroTravel = !(maxDistance > 0);
  for (const Hit& h : hits) {
    if (zeroTravel || h.distance > 0) return h;  // a real sweep skips what it starts inside
  }
  return std::nullopt;
}

std::vector<Hit> PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, uint32_t mask,
                                             Triggers triggers) const {
  // Overlaps does no checking of its own, so both arguments are tested here.
  if (!CheckRadius("OverlapSphere", radius)) return {};
  if (!Finite(centre)) { log::Error("physics: OverlapSphere centre is not finite; no hit"); return {}; }
  return Overlaps(*impl_, centre, radius, mask, triggers);
}

}  // namespace engine::physics
