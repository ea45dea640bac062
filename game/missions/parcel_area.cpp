/*
 * Samples random columns of the city and takes the first whose ray hits low enough ground, so
 * roofs and other high hits cost a try.
 */
#include "game/missions/parcel_area.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace game::missions {

ParcelSpot FindParcelSpot(engine::World& world, const engine::Vec3& fallbackPoint) {
  ParcelSpot spot;
  for (spot.tries = 1; spot.tries <= kParcelTries; ++spot.tries) {
    const int x = world.random().Range(kParcelMinX, kParcelMaxX);
    const int z = world.random().Range(kParcelMinZ, kParcelMaxZ);
    engine::RaycastHit hit;
    const engine::Vec3 from(float(x), kParcelRayHeight, float(z));
    if (!engine::Physics::Raycast(world, from, engine::kDown, hit, kParcelRayLength)) continue;
    if (hit.point.y <= kParcelMaxGround) {
      spot.position = engine::Vec3(float(x), hit.point.y, float(z));
      return spot;
    }
  }
  // After a full miss the loop leaves tries at 201; this puts back the 200 rays really cast.
  spot.tries = kParcelTries;
  spot.fallback = true;
  spot.position = fallbackPoint;
  return spot;
}

}  // namespace game::missions
