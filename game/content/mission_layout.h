#pragma once
// Where the missions sit in the city, as data: the training ground and its marker, the fight arena
// with its marker, fence and opponent's spot, the gang locations with their spawn points and the
// cover beside them, and the money boxes. mission_content.cpp turns it into scene objects.
#include <vector>

#include "engine/math/math.h"

namespace game::missions_layout {

struct MoneyBoxSpot {
  int id;
  int amount;
  engine::Vec3 position;  // on the ground
};

struct GangLocation {
  engine::Vec3 centre;  // on the ground
  float radius;         // spawn points on a ring about the centre, facing it
  int points;
  std::vector<engine::Vec3> shelters;  // cover boxes ("Shelter"), each with two cover points
};

struct Layout {
  engine::Vec3 trainingCentre;   // PointSpawn of combat training
  engine::Vec3 trainingMarker;
  engine::Vec3 arenaCentre;      // the fight's fenced square
  float arenaHalf;
  engine::Vec3 fightMarker;
  engine::Vec3 fightOpponent;
  std::vector<GangLocation> gangs;
  std::vector<MoneyBoxSpot> boxes;
  // Rectangles (x0, z0, x1, z1) kept free of trees.
  std::vector<engine::Vec4> clearAreas;
};

const Layout& TheMissions();

}  // namespace game::missions_layout
