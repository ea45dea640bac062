#pragma once
// Rect: an axis-aligned rectangle, x to the right and y DOWN, origin at the top left, the same
// orientation as screen pixels and the input pointer. Used in reference units (layout) and in
// screen pixels (drawing, hit tests).
#include <algorithm>

#include "engine/math/math.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open on the far edges, so neighbouring rectangles never both contain a point.
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  Rect Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  Rect Scaled(float s) const { return {x * s, y * s, width * s, height * s}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
