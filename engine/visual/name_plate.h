#pragma once
// NamePlate: a name with an optional health bar floating above its object, drawn by the window in
// screen space at the object's position plus `heightOffset` (metres up). Game code owns its
// contents and its fading: it writes the text, the fill and `alpha` each frame as it likes. Plates
// behind the camera or farther than `maxDistance` are not drawn.
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class NamePlate : public Component {
 public:
  std::string text;
  Vec4 textColor{1, 1, 1, 1};
  float fill = -1;                      // health bar 0..1; below 0 no bar
  Vec4 barColor{0.2f, 0.85f, 0.25f, 1};
  Vec4 barBackColor{0, 0, 0, 0.6f};
  float alpha = 1;                      // multiplies every colour
  float heightOffset = 2.1f;
  float maxDistance = 40;
};

}  // namespace engine
