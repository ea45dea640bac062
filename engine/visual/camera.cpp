#include "engine/visual/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/service.h"
#include "engine/core/world.h"

namespace engine {

Mat4 Camera::ProjectionMatrix(float aspect) const {
  float nearZ = nearClipPlane > 0.001f ? nearClipPlane : 0.001f;
  float farZ = farClipPlane > nearZ + 0.01f ? farClipPlane : nearZ + 0.01f;
  float fov = Clamp(fieldOfView, 1.0f, 179.0f);
  return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect > 0 ? aspect : 1.0f, nearZ, farZ);
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  Vec3 eye = t.position();
  // Our axes are left-handed (x right, y up, z forward), so the left-handed forms keep +x on the
  // right of the picture.
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Camera* Camera::Main(const World& world) {
  GameObject* o = world.MainCamera();
  return o ? o->GetComponent<Camera>() : nullptr;
}

namespace {
// Cameras of one world count their enables together, so the latest of equal depth wins.
struct CameraEnableCount : System {
  uint64_t last = 0;
};
}  // namespace

void Camera::OnEnable() { enabledOrder_ = ++ServiceOf<CameraEnableCount>(world()).last; }

Camera* ActiveCamera(const World& world) {
  Camera* best = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!best || c->depth > best->depth || (c->depth == best->depth && c->enabledOrder() > best->enabledOrder())) best = c;
  }
  return best;
}

}  // namespace engine
