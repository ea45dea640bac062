#pragma once
// Material: how a surface looks, shared by the shapes that carry it. A material is an asset
// registered under its resource path ("Materials/CrashMetal"); a ShapeVisual's `material` slot,
// when set, is drawn instead of the shape's own colour. Swapping a model's look (a wreck's burnt
// paint) is setting the slot on each of its shapes.
//
// `soot` mottles the surface: 0 draws the plain colour, 1 a charred surface of dark patches and
// scorched streaks (the window works the pattern out per pixel from the world position, so every
// wreck looks burnt in its own way and the pattern stays put on a moving body).
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

class Resources;

struct Material {
  std::string name;  // the resource path
  Vec4 color{0.8f, 0.8f, 0.8f, 1};
  bool unlit = false;
  float soot = 0;    // 0 clean .. 1 charred
};

using MaterialRef = std::shared_ptr<const Material>;

// Registers a material under `path` (its name becomes the path).
MaterialRef RegisterMaterial(Resources& resources, Material material, std::string path);
// The material under `path`; nullptr and a warning on the log when there is none.
MaterialRef LoadMaterial(const Resources& resources, std::string_view path);

}  // namespace engine
