#pragma once
// Conversions between glm and Bullet. Private to this folder's .cpp files: it pulls in Bullet's
// headers, which never reach the engine's public headers.
#include <btBulletCollisionCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_types.h"

namespace engine::physics {

inline btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat Gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform Bt(const Pose& p) { return btTransform(Bt(glm::normalize(p.rotation)), Bt(p.position)); }
inline Pose Gl(const btTransform& t) { return {Gl(t.getOrigin()), Gl(t.getRotation())}; }

}  // namespace engine::physics
