#pragma once
// PhysicsWorld: one Bullet world behind handles. It knows nothing of scene objects; the scene
// components (engine/physics/*.h components) keep it in step with the transforms.
//
// Contract
// - Colliders stand alone (static, or moved by SetColliderPose) or are attached to one body.
//   A trigger collider always stands alone; it reports overlaps and pushes nothing.
// - Contacts: bodies collide with everything except colliders of their own group (one scene tree:
//   a person and its limbs, a car and the driver seated in it); two colliders that physics does
//   not move (static, kinematic, capsule movers) never form a pair. Collision events therefore
//   always involve a dynamic body.
// - Step(dt) advances exactly one step of dt (normally kFixedStep) and queues the step's contact
//   events for TakeEvents. Nothing outside the world runs during the Bullet step itself; step
//   listeners run just before it, on the calling thread.
// - Destroying during a step listener is deferred to the end of the step; every other call acts
//   at once. Stale handles are ignored (getters answer zero values).
// - Queries report at most one hit per collider. Orders are stable: overlaps sort by the distance
//   from the centre to the collider's surface (0 when inside), sweeps by distance along the sweep
//   (those they start inside first, in overlap order); ties go by creation order of the colliders. A ray or sweep that starts inside a collider does not report it (a zero-travel
//   sweep is an overlap and does).
// - Bad arguments (zero, negative or non-finite radius, NaN or zero direction, a non-finite
//   point) log an error naming the call and give the empty result. Casts are clamped to
//   kMaxCastDistance.
// - Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/layers.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {

inline constexpr float kMaxCastDistance = 100000.0f;

struct ColliderDesc {
  Shape shape;
  glm::vec3 scale{1};
  Pose pose;             // world pose of the owner frame
  int layer = layer::Default;
  bool trigger = false;
  uint32_t group = 0;    // colliders of one group (one scene tree) are skipped by its capsule mover
  void* owner = nullptr; // handed back in hits and events
};

struct BodyDesc {
  Pose pose;                   // world pose of the owner frame
  glm::vec3 centerOfMass{0};   // in the owner frame
  float mass = 1.0f;
  bool kinematic = false;
  bool useGravity = true;
  float drag = 0.0f;           // linear: v *= 1 / (1 + drag * dt) each step
  float angularDrag = 0.05f;
  void* owner = nullptr;
};

struct CapsuleMove {
  glm::vec3 displacement{0};  // what the capsule actually moved
  bool grounded = false;      // touched ground below while moving
  bool sides = false;
  bool above = false;
};

struct CapsuleMoveSettings {
  float slopeLimit = 45.0f;   // degrees; steeper surfaces are walls
  float stepOffset = 0.3f;    // ledges up to this high are climbed
  float skinWidth = 0.02f;
  uint32_t mask = kAllLayers;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void SetGravity(glm::vec3 g);
  glm::vec3 Gravity() const;

  // --- colliders ---
  ColliderId CreateCollider(const ColliderDesc& desc);
  void DestroyCollider(ColliderId id);
  bool IsValid(ColliderId id) const;
  // A disabled collider is out of the world: no queries, contacts or events.
  void SetColliderEnabled(ColliderId id, bool enabled);
  bool ColliderEnabled(ColliderId id) const;
  void SetColliderLayer(ColliderId id, int layer);
  int ColliderLayer(ColliderId id) const;
  void SetColliderShape(ColliderId id, const Shape& shape, glm::vec3 scale);
  const Shape* ColliderShape(ColliderId id) const;
  void SetColliderGroup(ColliderId id, uint32_t group);
  // Moves a standalone collider (teleport); for attached ones, sets the pose in the body frame.
  void SetColliderPose(ColliderId id, const Pose& pose);
  Pose ColliderPose(ColliderId id) const;  // world pose of the owner frame
  bool ColliderIsTrigger(ColliderId id) const;
  void* ColliderOwner(ColliderId id) const;
  BodyId ColliderBody(ColliderId id) const;
  size_t ColliderCount() const;

  // --- bodies ---
  BodyId CreateBody(const BodyDesc& desc);
  // Its attached colliders stand alone again where they were.
  void DestroyBody(BodyId id);
  bool IsValid(BodyId id) const;
  // Adds the collider to the body's shape at a pose in the body's owner frame. Fails (logged)
  // for triggers, colliders of another body, or stale handles.
  bool AttachCollider(ColliderId collider, BodyId body, const Pose& local);
  void DetachCollider(ColliderId collider);
  void* BodyOwner(BodyId id) const;
  size_t BodyCount() const;

  Pose BodyPose(BodyId id) const;  // world pose of the owner frame
  void SetBodyPose(BodyId id, const Pose& pose);  // teleport; a kinematic body gets the velocity
  void SetBodyEnabled(BodyId id, bool enabled);
  glm::vec3 Velocity(BodyId id) const;
  void SetVelocity(BodyId id, glm::vec3 v);
  glm::vec3 AngularVelocity(BodyId id) const;  // radians per second
  void SetAngularVelocity(BodyId id, glm::vec3 w);
  float Mass(BodyId id) const;
  void SetMass(BodyId id, float mass);
  bool Kinematic(BodyId id) const;
  void SetKinematic(BodyId id, bool kinematic);
  bool UseGravity(BodyId id) const;
  void SetUseGravity(BodyId id, bool on);
  float Drag(BodyId id) const;
  void SetDrag(BodyId id, float drag);
  float AngularDrag(BodyId id) const;
  void SetAngularDrag(BodyId id, float drag);
  glm::vec3 CenterOfMass(BodyId id) const;  // world space
  void SetCenterOfMass(BodyId id, glm::vec3 local);
  void WakeUp(BodyId id);

  void AddForce(BodyId id, glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 point,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId id, glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // The usual game-engine explosion: strength falls linearly from the centre to radius (a radius
  // of 0 means no falloff); the push points from the centre lowered by upwardsModifier to the
  // body's centre of mass, so a positive modifier lifts.
  void AddExplosionForce(BodyId id, float strength, glm::vec3 centre, float radius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  // --- joints ---
  // A hinge at a world point about a world axis, between a body and another (or the world).
  JointId CreateHinge(BodyId a, BodyId b, glm::vec3 anchor, glm::vec3 axis);
  // A ball joint at a world point (ragdoll limbs).
  JointId CreateBallJoint(BodyId a, BodyId b, glm::vec3 anchor);
  void DestroyJoint(JointId id);
  bool IsValid(JointId id) const;

  // --- stepping ---
  void Step(float dt);
  // Called at the start of every Step with dt (vehicles read their inputs here).
  int AddStepListener(std::function<void(float dt)> fn);
  void RemoveStepListener(int id);
  std::vector<ContactEvent> TakeEvents();
  bool Stepping() const;
  long long StepCount() const;

  // --- queries ---
  // ignoreGroup: colliders of that group (non-zero) are passed through (a car's own wheels).
  std::optional<Hit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                             uint32_t mask = kDefaultQueryMask,
                             Triggers triggers = Triggers::Ignore, uint32_t ignoreGroup = 0) const;
  std::optional<Hit> Linecast(glm::vec3 from, glm::vec3 to, uint32_t mask = kDefaultQueryMask,
                              Triggers triggers = Triggers::Ignore) const;
  // Every collider the swept sphere touches: first those it starts inside (distance 0, normal
  // opposite to the direction, in overlap order: nearest surface first), then the others by
  // distance along the sweep. With zero travel, just the overlaps.
  std::vector<Hit> SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                 float maxDistance, uint32_t mask = kDefaultQueryMask,
                                 Triggers triggers = Triggers::Ignore) const;
  std::optional<Hit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                float maxDistance, uint32_t mask = kDefaultQueryMask,
                                Triggers triggers = Triggers::Ignore) const;
  // Every collider with a point within radius of centre.
  std::vector<Hit> OverlapSphere(glm::vec3 centre, float radius, uint32_t mask = kDefaultQueryMask,
                                 Triggers triggers = Triggers::Ignore) const;

  // --- capsule mover ---
  // Moves a standalone capsule collider by motion, sliding along what it meets and climbing
  // steps up to stepOffset. Colliders of its own group and triggers are passed through.
  CapsuleMove MoveCapsule(ColliderId capsule, glm::vec3 motion,
                          const CapsuleMoveSettings& settings = {});

  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
