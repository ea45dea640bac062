#pragma once
// Camera: a view into the world from its object's pose, looking along the object's +z.
//
// The window draws one camera per frame: the enabled camera with the highest `depth` on an active
// object; between equal depths the one tagged "MainCamera" wins, then the older one. So switching
// to an in-car or a shop camera is enabling it (with a higher depth) or moving the tag; switching
// back is disabling it again. Field of view is vertical, in degrees.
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
};

// The camera the window draws this frame (rules above); nullptr when there is none.
Camera* ActiveCamera(const World& world);

}  // namespace engine
