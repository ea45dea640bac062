#pragma once
// Light: the scene's sun (directional, shining along its object's +z) or a small point light.
// The window lights the scene with the first active directional light; `shadows` None turns its
// shadow map off, Hard and Soft turn it on (Soft filters the edges).
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1;
  float range = 10;  // point lights
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.8f;  // 1 = fully dark shadows

  Vec3 direction() const;  // world direction the light travels
};

}  // namespace engine
