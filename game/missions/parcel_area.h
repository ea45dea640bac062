#pragma once
// Where parcels go: a ray straight down from height 50 over a random whole-number point of the
// city (x -20..459, z -419..-10), at most 60 long, until it meets ground no higher than 4. The
// search is bounded: after kParcelTries rays without such ground the parcel goes to the fallback
// point (the first low hit seen, else the city's first respawn point on the ground), so the
// mission never stands without a parcel and a frame never spins.
#include "engine/math/math.h"

namespace engine {
class World;
}

namespace game::missions {

inline constexpr int kParcelMinX = -20, kParcelMaxX = 459, kParcelMinZ = -419, kParcelMaxZ = -10;
inline constexpr float kParcelRayHeight = 50, kParcelRayLength = 60, kParcelMaxGround = 4;
inline constexpr int kParcelTries = 200;

struct ParcelSpot {
  engine::Vec3 position{0};
  bool fallback = false;
  int tries = 0;
};

// `fallbackPoint` is used when no ray found low ground.
ParcelSpot FindParcelSpot(engine::World& world, const engine::Vec3& fallbackPoint = engine::Vec3(81, 0, -110));

}  // namespace game::missions
