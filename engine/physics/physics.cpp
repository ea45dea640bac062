/*
 * Answers scene queries by running them in the physics world and turning the handles that come
 * back into components. Each query gets its system from PhysicsSystem::Of, and the ray, line and
 * sweep queries build their results in Convert. A hit whose collider no longer leads to a
 * component counts as a miss, or is left out of a list.
 */
#include "engine/physics/physics.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"

namespace engine {

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

namespace Physics {
namespace {

// Looks up both handles through the system; either pointer can come out null, so callers test the
// collider before reporting a hit.
RaycastHit Convert(const PhysicsSystem& sys, const physics::Hit& h) {
  RaycastHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  r.collider = sys.ColliderOf(h.collider);
  r.rigidbody = sys.BodyOf(h.body);
  // When the hit leads to no body component, the collider's own link to its body is used.
  if (!r.rigidbody && r.collider) r.rigidbody = r.collider->attachedRigidbody();
  return r;
}

}  // namespace

bool Raycast(World& world, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance, uint32_t layerMask) {
  PhysicsSystem& sys = PhysicsSystem::Of(world);
  auto h = sys.physics().Raycast(origin, direction, maxDistance, layerMask);
  if (!h) return false;
  hit = Convert(sys, *h);
  // By now hit has been overwritten even if the answer is false, whereas finding nothing at all
  // leaves it untouched. Callers should read it only after true.
  return hit.collider != nullptr;
}

bool Raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance,
             uint32_t layerMask) {
  // Runs the same full query and throws the details away, so it costs no less than the form with a
  // hit.
  RaycastHit hit;
  return Raycast(world, origin, direction, hit, maxDistance, layerMask);
}

bool Linecast(World& world, const Vec3& start, const Vec3& end, RaycastHit& hit, uint32_t layerMask) {
  PhysicsSystem& sys = PhysicsSystem::Of(world);
  auto h = sys.physics().Linecast(start, end, layerMask);
  if (!h) return false;
  hit = Convert(sys, *h);
  return hit.collider != nullptr;
}

bool Linecast(World& world, const Vec3& start, const Vec3& end, uint32_t layerMask) {
  RaycastHit hit;
  return Linecast(world, start, end, hit, layerMask);
}

bool SphereCast(World& world, const Vec3& origin, float radius, const Vec3& direction,
                RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  PhysicsSystem& sys = PhysicsSystem::Of(world);
  auto h = sys.physics().SphereCast(origin, radius, direction, maxDistance, layerMask);
  if (!h) return false;
  hit = Convert(sys, *h);
  // Only the first hit was asked for, so one without a component ends the search; nothing farther
  // along is tried.
  return hit.collider != nullptr;
}

std::vector<RaycastHit> SphereCastAll(World& world, const Vec3& origin, float radius,
                                      const Vec3& direction, float maxDistance, uint32_t layerMask) {
  PhysicsSystem& sys = PhysicsSystem::Of(world);
  std::vector<RaycastHit> out;
  for (const physics::Hit& h : sys.physics().SphereCastAll(origin, radius, direction, maxDistance, layerMask)) {
    RaycastHit r = Convert(sys, h);
    // Skipping entries leaves the rest in the order the world gave them.
    if (r.collider) out.push_back(r);
  }
  return out;
}

std::vector<Collider*> OverlapSphere(World& world, const Vec3& centre, float radius, uint32_t layerMask) {
  PhysicsSystem& sys = PhysicsSystem::Of(world);
  std::vector<Collider*> out;
  for (const physics::Hit& h : sys.physics().OverlapSphere(centre, radius, layerMask)) {
    // Entries are colliders, not objects, so a body with several colliders in range can turn up
    // through more than one of them.
    if (Collider* c = sys.ColliderOf(h.collider)) out.push_back(c);
  }
  return out;
}

}  // namespace Physics
}  // namespace engine
