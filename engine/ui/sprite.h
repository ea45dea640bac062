#pragma once
// Sprite: a picture by name with its natural size in pixels (= reference units at scale 1). The
// renderer loads the picture by name; the UI model only needs the name and the size. Sprites can
// be registered as assets ("Sprites/IconPistol") so code can look them up by path.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Resources;

// Pixels made at run time (a downloaded banner): 8-bit RGBA rows, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

struct Sprite {
  std::string name;
  Vec2 size{0, 0};
  // Set for a sprite made from a run-time picture (the renderer uploads it instead of loading
  // `name` from the assets); pivot in [0, 1] of the size, and pixels per unit as made.
  std::shared_ptr<const Picture> picture{};
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

// The sprite registered under `path`, or nullptr.
const Sprite* FindSprite(const Resources& resources, std::string_view path);
void RegisterSprite(Resources& resources, std::string path, Sprite sprite);

}  // namespace engine
