#pragma once
// Camera: a view into the world from its object's pose, looking along the object's +z.
//
// The window draws one camera per frame: the enabled camera with the highest `depth` on an active
// object; between equal depths the one switched on last (enabled, or its object activated). So
// switching to an in-car or a shop camera is switching it on; switching back is switching it off
// (or the main camera on again). Field of view is vertical, in degrees.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class World;

class Camera : public Component {
 public:
  float fieldOfView = 60;
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000;  // metres; the "view distance" setting writes this
  float depth = 0;            // draw priority, higher wins

  // Projection for a viewport of the given aspect (width / height) into GL's clip space. View space
  // is left-handed like the world: x right, y up, z ahead of the camera.
  Mat4 ProjectionMatrix(float aspect) const;
  // World -> view space.
  Mat4 ViewMatrix() const;

  // The camera of the object tagged "MainCamera", or nullptr.
  static Camera* Main(const World& world);

  void OnEnable() override;
  uint64_t enabledOrder() const { return enabledOrder_; }

 private:
  uint64_t enabledOrder_ = 0;
};

// The camera the window draws this frame (rules above); nullptr when there is none.
Camera* ActiveCamera(const World& world);

}  // namespace engine
