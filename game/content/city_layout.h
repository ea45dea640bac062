#pragma once
// The city of the "Map" scene as data: a grid of avenues (along z) and streets (along x), the
// raised ground, the ramps up to it, the parks, the respawn points and the test targets. The
// builder (map_scene.cpp) turns the table into static colliders and shapes; lots between the
// roads get buildings by a fixed rule, so the table stays short and the city the same every run.
//
// The city covers x from -20 to 459 and z from -419 to -10. Ground is at 0 except:
//   - the upper town, a plateau at 4 in the south-east, reached by two ramps on the avenues;
//   - a park terrace at 2 in the middle of the west side, with a ramp at each end;
//   - a hill at 8 on the plateau, with one ramp from the plateau.
#include <vector>

#include "engine/math/math.h"

namespace game::city {

inline constexpr float kMinX = -20, kMaxX = 459, kMinZ = -419, kMaxZ = -10;
inline constexpr float kRoadWidth = 14;

// Raised ground: a solid block from below the ground up to `top`.
struct Terrace {
  const char* name;
  float x0, z0, x1, z1;
  float top;
};

// A straight slope from (x0, z0) at height h0 to (x1, z1) at height h1.
struct Ramp {
  const char* name;
  float x0, z0, h0;
  float x1, z1, h1;
  float width;
};

// A rectangle where no buildings go (parks, squares); trees and benches instead.
struct Park {
  const char* name;
  float x0, z0, x1, z1;
};

// A wide practice board tagged "Enemy" like the test targets.
struct TargetBoard {
  engine::Vec3 center;  // on the ground
  engine::Vec3 size;
};

struct Layout {
  std::vector<float> avenuesX;  // centre lines of the roads along z
  std::vector<float> streetsZ;  // centre lines of the roads along x
  std::vector<Terrace> terraces;
  std::vector<Ramp> ramps;
  std::vector<Park> parks;
  std::vector<engine::Vec3> spawnPoints;   // on the ground; the person stands 0.1 above
  std::vector<engine::Vec3> enemyTargets;  // test targets tagged "Enemy"
  std::vector<TargetBoard> targetBoards;
};

const Layout& TheCity();

// Height of the walkable ground at (x, z): the highest terrace over the point, else 0. Ramps are
// not counted (they are slopes between two heights).
float GroundHeightAt(const Layout& layout, float x, float z);

// A building placed by the lot rule.
struct Building {
  engine::Vec3 center;  // centre of its footprint, on the ground
  engine::Vec3 size;
  engine::Vec4 color;
};
std::vector<Building> Buildings(const Layout& layout);

// A road piece, drawn flat at its height.
struct RoadPiece {
  float x0, z0, x1, z1;
  float height;
};
std::vector<RoadPiece> Roads(const Layout& layout);

}  // namespace game::city
