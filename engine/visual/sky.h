#pragma once
// Sky: the colours of the sky dome, on the scene's "Skybox" object. The window draws the sky
// behind everything, centred on the camera, so it always follows the viewer; the object's position
// does not matter (the HUD moves it after the player anyway). The first active Sky wins; without
// one the sky colours of RenderSettings apply. The sun's disc is drawn where the directional light
// comes from.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Sky : public Component {
 public:
  Vec3 topColor{0.30f, 0.50f, 0.85f};
  Vec3 horizonColor{0.72f, 0.80f, 0.90f};
  Vec3 groundColor{0.35f, 0.33f, 0.30f};
};

}  // namespace engine
