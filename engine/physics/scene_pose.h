#pragma once
// Small helpers between scene transforms and physics poses (private to the physics components).
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_types.h"

namespace engine::physics {

inline Pose WorldPose(const Transform& t) { return {t.position(), t.rotation()}; }

// Pose of `t` in the frame of `frame`.
inline Pose RelativePose(const Transform& frame, const Transform& t) {
  Quat inv = glm::inverse(frame.rotation());
  return {inv * (t.position() - frame.position()), glm::normalize(inv * t.rotation())};
}

inline bool Near(const Pose& a, const Pose& b) {
  glm::vec3 d = a.position - b.position;
  return glm::dot(d, d) < 1e-10f && std::abs(glm::dot(a.rotation, b.rotation)) > 1.0f - 1e-7f;
}

inline uint32_t RootGroup(Transform& t) {
  return static_cast<uint32_t>(t.root()->gameObject()->id());
}

}  // namespace engine::physics
