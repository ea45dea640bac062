#pragma once
// Scene-level physics queries and the data handed to collision callbacks.
//
//   RaycastHit hit;
//   if (Physics::Raycast(world(), origin, dir, hit, 50, masklayer)) hit.gameObject()->name();
//
// Results name components: the collider hit, its rigid body (if it belongs to one) and, through
// them, the object, its name and tag. Orders are those of PhysicsWorld: sweeps and overlaps
// nearest first, ties in the order the colliders were created. Triggers are never reported.
// Queries are allowed anywhere on the main thread, including inside trigger and collision
// callbacks (they run after the step, on a settled world).
#include <limits>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_types.h"

namespace engine {

class World;
class GameObject;
class Transform;
class Collider;
class RigidBody;

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // the body the collider belongs to, or null
  GameObject* gameObject() const;  // the collider's own object
  // The rigid body's object when there is one, else the collider's.
  Transform* transform() const;
};

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};  // pointing toward the receiving collider
};

// What OnCollisionEnter receives: the other side of the contact.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  RigidBody* rigidbody = nullptr;    // its rigid body, or null
  GameObject* gameObject = nullptr;  // the rigid body's object if any, else the collider's
  Transform* transform = nullptr;
  Vec3 impulse{0};                   // total impulse of the first step of contact; magnitude in N s
  Vec3 relativeVelocity{0};          // receiver's velocity minus the other's, at the contact
  ContactPoint contact;
};

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
using physics::kDefaultQueryMask;

bool Raycast(World& world, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t layerMask = kDefaultQueryMask);
bool Raycast(World& world, const Vec3& origin, const Vec3& direction,
             float maxDistance = kInfinity, uint32_t layerMask = kDefaultQueryMask);
bool Linecast(World& world, const Vec3& start, const Vec3& end, RaycastHit& hit,
              uint32_t layerMask = kDefaultQueryMask);
bool Linecast(World& world, const Vec3& start, const Vec3& end,
              uint32_t layerMask = kDefaultQueryMask);
// First collider the moving sphere meets (colliders it starts inside are skipped, except with
// zero travel, which reports the first overlap).
bool SphereCast(World& world, const Vec3& origin, float radius, const Vec3& direction,
                RaycastHit& hit, float maxDistance = kInfinity,
                uint32_t layerMask = kDefaultQueryMask);
// Every collider the moving sphere touches, those it starts inside first (distance 0).
std::vector<RaycastHit> SphereCastAll(World& world, const Vec3& origin, float radius,
                                      const Vec3& direction, float maxDistance = kInfinity,
                                      uint32_t layerMask = kDefaultQueryMask);
// Every collider with a point within radius of centre, nearest first.
std::vector<Collider*> OverlapSphere(World& world, const Vec3& centre, float radius,
                                     uint32_t layerMask = kDefaultQueryMask);

}  // namespace Physics
}  // namespace engine
