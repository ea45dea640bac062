#pragma once
// Private to the .cpp files of engine/physics and engine/vehicle: the records behind the handles.
// Bullet types appear only as forward declarations; the .cpp files include Bullet itself.
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/physics_world.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class btTypedConstraint;
class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btTriangleIndexVertexArray;
class btActionInterface;
class btTransform;

namespace engine::physics {

// btCollisionObject::getUserIndex2 says what a Bullet object stands for; getUserIndex is the slot.
enum ObjectKind : int { kStandaloneCollider = 1, kBodyObject = 2 };

struct ColliderRec {
  uint32_t generation = 1;
  bool alive = false;
  uint64_t serial = 0;  // creation order
  Shape shape;
  glm::vec3 scale{1};
  int layer = 0;
  bool trigger = false;
  bool enabled = true;
  uint32_t group = 0;
  void* owner = nullptr;
  Pose pose;  // standalone: world pose of the owner frame; attached: pose in the body's owner frame
  btCollisionShape* btShape = nullptr;
  btTriangleIndexVertexArray* meshArray = nullptr;
  std::vector<int> meshIndices;  // copy Bullet reads from
  std::vector<float> meshVertices;
  btCollisionObject* object = nullptr;  // standalone only
  bool inWorld = false;
  bool recover = true;  // a capsule mover must push itself out before its next move (teleported, resized)
  uint64_t moves = 0;   // counts the moves of a standalone collider (its trigger tests are redone)
  uint32_t body = 0;  // slot + 1 of the body it is attached to; 0 = standalone
};

struct BodyRec {
  uint32_t generation = 1;
  bool alive = false;
  void* owner = nullptr;
  btRigidBody* rb = nullptr;
  btCompoundShape* compound = nullptr;
  std::vector<uint32_t> attached;  // collider slots attached, in attach order
  std::vector<uint32_t> children;  // collider slot per compound child (UINT32_MAX: placeholder)
  glm::vec3 centerOfMass{0};
  float mass = 1;
  bool kinematic = false;
  bool useGravity = true;
  bool enabled = true;
  bool inWorld = false;
  float drag = 0;
  float angularDrag = 0.05f;
  uint32_t mask = 0;  // union of the layers of its colliders
};

struct JointRec {
  uint32_t generation = 1;
  bool alive = false;
  btTypedConstraint* constraint = nullptr;
  uint32_t a = 0, b = 0;  // body slots + 1
};

// Pair key of two colliders, smaller slot first.
using PairKey = std::pair<uint32_t, uint32_t>;

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration* config = nullptr;
  btCollisionDispatcher* dispatcher = nullptr;
  btBroadphaseInterface* broadphase = nullptr;
  btSequentialImpulseConstraintSolver* solver = nullptr;
  btDiscreteDynamicsWorld* world = nullptr;

  std::vector<ColliderRec> colliders;
  std::vector<uint32_t> freeColliders;
  std::vector<BodyRec> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<JointRec> joints;
  std::vector<uint32_t> freeJoints;
  uint64_t nextSerial = 1;
  size_t liveColliders = 0, liveBodies = 0;

  bool stepping = false;    // inside Step (listeners or Bullet)
  bool inBullet = false;    // inside btDiscreteDynamicsWorld::stepSimulation
  long long steps = 0;
  float lastDt = kFixedStep;
  std::vector<ColliderId> deferredColliders;
  std::vector<BodyId> deferredBodies;
  std::vector<JointId> deferredJoints;
  std::vector<std::pair<int, std::function<void(float)>>> listeners;
  int nextListener = 1;

  // Actions (vehicles) that drive a body; dropped, with a call to onBodyGone, when it goes.
  struct Action {
    uint32_t body;  // slot
    btActionInterface* action;
    std::function<void()> onBodyGone;
  };
  std::vector<Action> actions;

  std::vector<ContactEvent> events;
  std::map<PairKey, bool> touching;   // collision pairs touching after the last step
  std::map<PairKey, bool> triggering; // (trigger, other) pairs overlapping after the last step
  // The slots of live trigger colliders, ascending: the trigger tests look at these only, not at
  // every collider of the city each step.
  std::vector<uint32_t> triggerSlots;
  // (trigger, standalone collider) pairs already tested, with both colliders' `moves` then.
  std::map<PairKey, std::pair<uint64_t, uint64_t>> staticTriggerPairs;

  ColliderRec* Get(ColliderId id) {
    if (id.index >= colliders.size()) return nullptr;
    ColliderRec& r = colliders[id.index];
    return (r.alive && r.generation == id.generation) ? &r : nullptr;
  }
  const ColliderRec* Get(ColliderId id) const { return const_cast<Impl*>(this)->Get(id); }
  BodyRec* Get(BodyId id) {
    if (id.index >= bodies.size()) return nullptr;
    BodyRec& r = bodies[id.index];
    return (r.alive && r.generation == id.generation) ? &r : nullptr;
  }
  const BodyRec* Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }
  ColliderId IdOf(uint32_t slot) const { return {slot, colliders[slot].generation}; }
  BodyId BodyIdOf(uint32_t slot) const { return {slot, bodies[slot].generation}; }

  // Collider slot behind a Bullet object and, for a compound, its child index; -1 when unknown.
  int ColliderSlot(const btCollisionObject* object, int childIndex) const;
  // Fills the collider, body and owners of a hit.
  void FillHit(uint32_t colliderSlot, Hit& hit) const;
  bool Passes(uint32_t colliderSlot, uint32_t mask, Triggers triggers) const;

  void AddColliderObject(uint32_t slot);
  void RemoveColliderObject(uint32_t slot);
  void RebuildBody(uint32_t bodySlot);
  void AddBodyObject(uint32_t bodySlot);
  void RemoveBodyObject(uint32_t bodySlot);
  void ApplyBodyFlags(uint32_t bodySlot);
  void GatherContacts();
  // Forgets the touching and trigger pairs of a collider that left the world.
  void ForgetPairs(uint32_t colliderSlot);
  // Their test results no longer hold: the collider changed, moved or was re-added.
  void ForgetStaticTriggerPairs(uint32_t colliderSlot);
  void GatherTriggers();
};

// Shapes (shapes.cpp). A standalone mesh keeps its triangles; on a body it becomes its hull.
bool ValidShape(const Shape& s, glm::vec3 scale, std::string& why);
btCollisionShape* MakeShape(ColliderRec& r, bool onBody);
void FreeShape(ColliderRec& r);
btTransform ShapeOffset(const ColliderRec& r);  // the shape's frame inside its owner frame

// For engine/vehicle: the Bullet side of a body, and actions tied to a body's life.
btRigidBody* BulletBody(PhysicsWorld& world, BodyId id);
btDiscreteDynamicsWorld* BulletWorld(PhysicsWorld& world);
void AddBodyAction(PhysicsWorld& world, BodyId body, btActionInterface* action, std::function<void()> onBodyGone);
void RemoveBodyAction(PhysicsWorld& world, btActionInterface* action);

inline bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(float f) { return std::isfinite(f); }

}  // namespace engine::physics
