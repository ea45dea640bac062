#pragma once
// Plain data shared by the physics world and its users: handles, shapes, poses, hits, events.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics {

inline constexpr float kFixedStep = 0.02f;

// Handles name a collider, body or joint of one world. A handle whose thing was destroyed is
// stale: the world notices (generation mismatch) and treats it as "none".
struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(ColliderId, ColliderId) = default;
};
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(BodyId, BodyId) = default;
};
struct JointId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(JointId, JointId) = default;
};

struct Pose {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

struct MeshData {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

// A collider's shape in its owner's frame. Sizes are before the owner's scale.
struct Shape {
  ShapeType type = ShapeType::Box;
  glm::vec3 center{0};  // offset from the owner's origin
  glm::vec3 size{1};    // box: full extents
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule: total height along the owner's y, both caps included
  // Mesh: triangles of a static collider; a mesh on a moving body collides as its convex hull.
  std::shared_ptr<const MeshData> mesh;

  static Shape Box(glm::vec3 size, glm::vec3 center = glm::vec3(0));
  static Shape Sphere(float radius, glm::vec3 center = glm::vec3(0));
  static Shape Capsule(float radius, float height, glm::vec3 center = glm::vec3(0));
  static Shape Mesh(std::shared_ptr<const MeshData> mesh);
};

enum class ForceMode : uint8_t {
  Force,           // newtons, applied over the next step (a continuous force applied once)
  Impulse,         // newton-seconds, at once
  Acceleration,    // like Force, ignoring mass
  VelocityChange,  // like Impulse, ignoring mass
};

// Whether a query reports trigger colliders. Triggers are left out unless asked for.
enum class Triggers : uint8_t { Ignore, Collide };

// One result of a ray cast, line cast or sphere sweep, or one collider of an overlap.
struct Hit {
  glm::vec3 point{0};
  glm::vec3 normal{0};
  float distance = 0;  // along the cast; for overlaps, from the centre to the collider (0 inside)
  ColliderId collider;
  BodyId body;                  // the rigid body the collider belongs to, if any
  void* colliderOwner = nullptr;
  void* bodyOwner = nullptr;
};

enum class ContactKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

// What one step found. Trigger events: a is the trigger, b the other collider. Collision events
// name the pair once; impulse is the total the solver applied between them in that step.
struct ContactEvent {
  ContactKind kind;
  ColliderId a, b;
  float impulse = 0;
  glm::vec3 point{0};
  glm::vec3 normal{0};  // from b toward a
  glm::vec3 relativeVelocity{0};  // velocity of a minus velocity of b at the start of contact
};

}  // namespace engine::physics
