#pragma once
// LineRenderer: a strip through a list of points, drawn as a flat ribbon that faces the camera
// (bullet trails, laser sights). Width and colour run from start to end along the strip.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;  // false: points are in the object's local space
  float startWidth = 0.05f, endWidth = 0.05f;
  Vec4 startColor{1, 0.9f, 0.5f, 1}, endColor{1, 0.9f, 0.5f, 0.2f};

  void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
  int positionCount() const { return static_cast<int>(positions.size()); }
  Vec3 WorldPosition(int i) const;
};

}  // namespace engine
