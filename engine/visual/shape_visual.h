#pragma once
// ShapeVisual: a coloured primitive drawn at its object's pose. A model made of several pieces
// (a car body with wheels, a building with a roof) is several child objects, each with its own
// ShapeVisual. Disabling the component hides the shape and keeps the object (pick-ups do this).
//
// Sizes, in the object's local space before its scale:
//   Box       size = full extents (x, y, z)
//   Sphere    size = diameters (an ellipsoid when they differ)
//   Cylinder  along local y: size.x and size.z the diameters, size.y the height
//   Capsule   along local y: size.x the diameter, size.y the total height (caps included)
//   Quad      a flat square in local x-z facing +y: size.x by size.z (ground, roads, decals)
//
// The material slot, when set, is drawn instead of `color` and `unlit` (engine/visual/material.h).
// `surface` asks the window for a simple pattern over the colour, so streets read as streets:
// asphalt with a dashed centre line along a road's length, grass, paving slabs, a facade's rows
// of windows. It changes nothing but the picture.
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/visual/material.h"

namespace engine {

enum class Shape { Box, Sphere, Cylinder, Capsule, Quad };
enum class Surface { Plain, Asphalt, Road, Grass, Paving, Facade };

class ShapeVisual : public Component {
 public:
  ShapeVisual() = default;
  ShapeVisual(Shape s, Vec3 sz, Vec4 c) : shape(s), size(sz), color(c) {}

  Shape shape = Shape::Box;
  Vec3 size{1};
  Vec3 center{0};              // local offset of the shape's centre
  Quat rotation{1, 0, 0, 0};   // local rotation of the shape about its centre
  Vec4 color{0.8f, 0.8f, 0.8f, 1};  // alpha below 1 draws see-through
  bool castShadows = true;
  bool unlit = false;          // glowing things: lamps, muzzle flashes, sky pieces
  MaterialRef material;        // empty: the colour above
  Surface surface = Surface::Plain;

  // What the window draws: the material's colour when one is set, else `color`.
  const Vec4& DrawnColor() const { return material ? material->color : color; }
  bool DrawnUnlit() const { return material ? material->unlit : unlit; }
  float DrawnSoot() const { return material ? material->soot : 0.0f; }
};

}  // namespace engine
