#pragma once
// Exact ray tests against the primitive shapes, in the shape's own frame (private to
// engine/physics). A ray is p + t d for t in [0, 1]; a ray that starts inside reports nothing.
#include <glm/glm.hpp>

namespace engine::physics {

struct RayShapeHit {
  float t = 0;
  glm::vec3 normal{0};
};

bool RayBox(glm::vec3 p, glm::vec3 d, glm::vec3 half, RayShapeHit& hit);
bool RaySphere(glm::vec3 p, glm::vec3 d, float radius, RayShapeHit& hit);
// Capsule along y: a cylinder of half height `halfCylinder` capped by two half spheres.
bool RayCapsule(glm::vec3 p, glm::vec3 d, float radius, float halfCylinder, RayShapeHit& hit);

}  // namespace engine::physics
