#pragma once
// Sprite: a picture by name with its natural size in pixels (= reference units at scale 1). The
// renderer loads the picture by name; the UI model only needs the name and the size. Sprites can
// be registered as assets ("Sprites/IconPistol") so code can look them up by path.
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

class Resources;

struct Sprite {
  std::string name;
  Vec2 size{0, 0};
  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

// The sprite registered under `path`, or nullptr.
const Sprite* FindSprite(const Resources& resources, std::string_view path);
void RegisterSprite(Resources& resources, std::string path, Sprite sprite);

}  // namespace engine
