/*
 * Tests a ray against a box, sphere or capsule centred on the origin of its own frame, the capsule
 * standing along y. The ray is p + t * d with d the whole travel, so t from 0 to 1 is the fraction
 * covered. A start inside a shape is a miss, and hit is written only on success. The capsule
 * reuses the sphere test for its caps.
 */
#include "engine/physics/ray_shapes.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace engine::physics {

bool RayBox(glm::vec3 p, glm::vec3 d, glm::vec3 half, RayShapeHit& hit) {
  if (std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z) return false;
  float tNear = -1e30f, tFar = 1e30f;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: either outside them for good, or they set no limit.
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(p[i]) > half[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t0 = (-half[i] - p[i]) * inv, t1 = (half[i] - p[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    // tNear is the last entry and tFar the first exit over the axes. From x = -3 with d.x = 4 and
    // half 1, entry is at 0.5 and exit at 1, so the hit is 0.5 on the -x face.
    if (t0 > tNear) {
      tNear = t0;
      axis = i;
    }
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (axis < 0 || tNear < 0 || tNear > 1) return false;
  hit.t = tNear;
  hit.normal = glm::vec3(0);
  hit.normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

// Smallest t in [0, 1] where |c + t d| = r, for a ray starting outside.
static bool RaySphereAt(glm::vec3 p, glm::vec3 d, glm::vec3 centre, float r, float& t) {
  glm::vec3 m = p - centre;
  float a = glm::dot(d, d), b = glm::dot(m, d), c = glm::dot(m, m) - r * r;
  if (c <= 0 || a < 1e-20f) return false;
  // Starting outside and moving away from the centre can never hit.
  if (b > 0) return false;
  float disc = b * b - a * c;
  if (disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  return t >= 0 && t <= 1;
}

bool RaySphere(glm::vec3 p, glm::vec3 d, float radius, RayShapeHit& hit) {
  float t;
  if (!RaySphereAt(p, d, glm::vec3(0), radius, t)) return false;
  hit.t = t;
  hit.normal = glm::normalize(p + d * t);
  return true;
}

bool RayCapsule(glm::vec3 p, glm::vec3 d, float r, float h, RayShapeHit& hit) {
  // Inside: within r of the axis segment.
  float py = std::fmax(-h, std::fmin(h, p.y));
  glm::vec3 q = p - glm::vec3(0, py, 0);
  if (glm::dot(q, q) <= r * r) return false;
  // Anything above 1 means no hit yet.
  float best = 2;
  glm::vec3 normal(0);
  // The side: x^2 + z^2 = r^2 with |y| <= h.
  float a = d.x * d.x + d.z * d.z;
  if (a > 1e-20f) {
    float b = p.x * d.x + p.z * d.z, c = p.x * p.x + p.z * p.z - r * r;
    float disc = b * b - a * c;
    if (disc >= 0) {
      float t = (-b - std::sqrt(disc)) / a;
      float y = p.y + t * d.y;
      // c > 0 demands a start outside the endless cylinder; from within it, above or below the
      // capsule, only a cap can be entered.
      if (t >= 0 && t <= 1 && std::abs(y) <= h && c > 0) {
        best = t;
        normal = glm::normalize(glm::vec3(p.x + t * d.x, 0, p.z + t * d.z));
      }
    }
  }
  // Full spheres serve as caps: their inner halves lie inside the capsule, so the smallest t is
  // still the true entry.
  for (float cy : {h, -h}) {
    float t;
    if (RaySphereAt(p, d, glm::vec3(0, cy, 0), r, t) && t < best) {
      best = t;
      normal = glm::normalize(p + d * t - glm::vec3(0, cy, 0));
    }
  }
  if (best > 1) return false;
  hit.t = best;
  hit.normal = normal;
  return true;
}

}  // namespace engine::physics
