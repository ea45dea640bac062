/*
 * Describes a city as a table of roads, terraces, ramps and parks, and derives its buildings and
 * road surfaces from that table. Buildings cuts the space between roads into lots and fills them,
 * while Roads turns the centre lines into flat rectangles; both take ground level from
 * GroundHeightAt. Variation comes from a hash of block and lot indices instead of a random
 * generator, so the same layout gives the same city each time. Changing the order or number of
 * roads therefore changes the buildings too.
 */
#include "game/content/city_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game::city {

// Built once, on the first call, and shared by reference afterwards.
const Layout& TheCity() {
  static const Layout layout = [] {
    Layout l;
    l.avenuesX = {0, 90, 180, 270, 360, 440};
    l.streetsZ = {-25, -110, -200, -290, -380};
    // Each terrace gives its smaller x and z first, which GroundHeightAt relies on. Hill lies
    // inside UpperTown and wins there because it is higher.
    l.terraces = {
        {"UpperTown", 277, -419, 459, -320, 4},
        {"ParkTerrace", 109, -181, 161, -129, 2},
        {"Hill", 385, -368, 425, -328, 8},
    };
    // A ramp that belongs to an avenue must repeat that avenue's x exactly, since Roads matches
    // them with ==.
    l.ramps = {
        {"RampAvenue360", 360, -297, 0, 360, -320, 4, 14},
        {"RampAvenue440", 440, -297, 0, 440, -320, 4, 14},
        {"RampParkNorth", 135, -117, 0, 135, -129, 2, 10},
        {"RampParkSouth", 135, -193, 0, 135, -181, 2, 10},
        {"RampHill", 369, -348, 4, 385, -348, 8, 12},
    };
    l.parks = {
        {"TerracePark", 97, -193, 173, -117},
        {"HillPark", 367, -373, 433, -320},
        {"SquareNorth", 187, -103, 263, -32},
    };
    // The heights are entered by hand and have to agree with the terraces: (360, -380) is on
    // UpperTown, hence y = 4.
    l.spawnPoints = {
        {90, 0, -110}, {180, 0, -110}, {90, 0, -200}, {270, 0, -200}, {180, 0, -290}, {360, 4, -380},
    };
    // Beside the first respawn point, and a board 7 m ahead (+z) of it, where a fresh player
    // looks: 6 m wide, so the over-the-shoulder line of sight of anyone near the point meets it.
    l.enemyTargets = {{81, 0, -108}, {79, 0, -105}, {97, 0, -107}};
    l.targetBoards = {{{88, 0, -103}, {6, 2.2f, 0.3f}}};
    return l;
  }();
  return layout;
}

// Returns the highest terrace covering the point, edges included, or 0 where there is none. (400,
// -350) lies on both UpperTown and Hill and gives 8. Ramps are not considered: (360, -310), part
// way up a ramp, gives 0.
float GroundHeightAt(const Layout& layout, float x, float z) {
  float h = 0;
  for (const Terrace& t : layout.terraces) {
    if (x >= t.x0 && x <= t.x1 && z >= t.z0 && z <= t.z1) h = std::max(h, t.top);
  }
  return h;
}

namespace {

// Edges of the strips between roads along one axis: [lo, hi] pairs.
std::vector<std::pair<float, float>> Strips(std::vector<float> roads, float lo, float hi) {
  // The list is a copy, so sorting leaves the layout alone. It is needed because streetsZ runs
  // downwards, and the loop expects rising positions. N roads give N + 1 strips.
  std::sort(roads.begin(), roads.end());
  std::vector<std::pair<float, float>> out;
  float start = lo;
  for (float r : roads) {
    out.push_back({start, r - kRoadWidth / 2});
    start = r + kRoadWidth / 2;
  }
  out.push_back({start, hi});
  return out;
}

// Unsigned arithmetic wraps on overflow, which the mixing depends on. The shifts carry high bits
// down, as callers draw several values from different parts of one result.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Maps the low 16 bits to 0 through 1, both ends included; callers shift the hash to pick other
// bits.
float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFF) / 65535.0f; }

bool InPark(const Layout& l, float x0, float z0, float x1, float z1) {
  for (const Park& p : l.parks) {
    // Strict comparisons, so a lot that merely touches a park's edge does not count as inside.
    if (x1 > p.x0 && x0 < p.x1 && z1 > p.z0 && z0 < p.z1) return true;
  }
  return false;
}

const engine::Vec4 kFacades[] = {
    {0.72f, 0.68f, 0.62f, 1}, {0.55f, 0.58f, 0.62f, 1}, {0.65f, 0.45f, 0.38f, 1},
    {0.80f, 0.78f, 0.70f, 1}, {0.42f, 0.46f, 0.50f, 1}, {0.60f, 0.55f, 0.45f, 1},
};

}  // namespace

std::vector<Building> Buildings(const Layout& layout) {
  std::vector<Building> out;
  const auto xs = Strips(layout.avenuesX, kMinX, kMaxX);
  const auto zs = Strips(layout.streetsZ, kMinZ, kMaxZ);
  for (size_t i = 0; i < xs.size(); ++i) {
    for (size_t j = 0; j < zs.size(); ++j) {
      // A block: the strip less a 3 m pavement, cut into lots of about 30 m.
      const float bx0 = xs[i].first + 3, bx1 = xs[i].second - 3;
      const float bz0 = zs[j].first + 3, bz1 = zs[j].second - 3;
      // Also drops strips whose width became negative at the city's border, so the divisions below
      // work on real sizes.
      if (bx1 - bx0 < 10 || bz1 - bz0 < 10) continue;
      // A side of 72 gives 2 lots of 36. A side of 14 would round to 0, so the minimum of 1 keeps
      // it as one lot.
      const int nx = std::max(1, static_cast<int>(std::lround((bx1 - bx0) / 30)));
      const int nz = std::max(1, static_cast<int>(std::lround((bz1 - bz0) / 30)));
      const float lw = (bx1 - bx0) / nx, ld = (bz1 - bz0) / nz;
      for (int a = 0; a < nx; ++a) {
        for (int b = 0; b < nz; ++b) {
          // Taking 2.5 off each side leaves at least 5 between neighbouring buildings.
          const float x0 = bx0 + a * lw + 2.5f, x1 = bx0 + (a + 1) * lw - 2.5f;
          const float z0 = bz0 + b * ld + 2.5f, z1 = bz0 + (b + 1) * ld - 2.5f;
          if (InPark(layout, x0, z0, x1, z1)) continue;
          // A lot across a change of ground level (the plateau's edge) stays empty.
          const float h = GroundHeightAt(layout, x0, z0);
          if (GroundHeightAt(layout, x1, z0) != h || GroundHeightAt(layout, x0, z1) != h ||
              GroundHeightAt(layout, x1, z1) != h) {
            continue;
          }
          // a * 8 + b is distinct for every lot of a block as long as nz is at most 8.
          const uint32_t seed = Hash(static_cast<uint32_t>(i), static_cast<uint32_t>(j), static_cast<uint32_t>(a * 8 + b));
          if ((seed >> 20) % 7 == 0) continue;  // an open yard now and then
          const float fill = 0.7f + 0.25f * Unit(seed);
          // Ranges from 6 to 40. Multiplying two fractions makes tall buildings rare: with every
          // fraction at 0.5 the height is 6 + 7.5 + 2 = 15.5.
          const float height = 6 + 30 * Unit(seed >> 8) * Unit(seed >> 16) + 4 * Unit(seed >> 4);
          Building bld;
          bld.size = engine::Vec3((x1 - x0) * fill, height, (z1 - z0) * fill);
          // The centre applies to x and z only; y is the ground level the building stands on.
          bld.center = engine::Vec3((x0 + x1) / 2, h, (z0 + z1) / 2);
          bld.color = kFacades[(seed >> 24) % std::size(kFacades)];
          out.push_back(bld);
        }
      }
    }
  }
  return out;
}

std::vector<RoadPiece> Roads(const Layout& layout) {
  std::vector<RoadPiece> out;
  const float w = kRoadWidth / 2;
  // Avenues: where an avenue climbs onto the upper town its ramp is drawn by the ramp itself.
  for (float x : layout.avenuesX) {
    bool ramped = false;
    for (const Ramp& r : layout.ramps) ramped |= (r.x0 == x && r.x1 == x && r.width >= kRoadWidth);
    if (ramped) {
      // Start beyond any real coordinate so that the first matching ramp replaces both.
      float zTop = -1e9f, zBottom = 1e9f;
      for (const Ramp& r : layout.ramps) {
        if (r.x0 == x && r.x1 == x) {
          zBottom = std::min(zBottom, std::max(r.z0, r.z1));
          zTop = std::max(zTop, std::min(r.z0, r.z1));
        }
      }
      out.push_back({x - w, zBottom, x + w, kMaxZ, 0});
      // The height is sampled 1 past the ramp's top, inside the terrace. For avenue 360 the ramp
      // spans -297 to -320, so the low piece starts at -297 with height 0 and the high one ends at
      // -320 with height 4. This expects ramps that climb towards smaller z.
      out.push_back({x - w, kMinZ, x + w, zTop, GroundHeightAt(layout, x, zTop - 1)});
    } else {
      out.push_back({x - w, kMinZ, x + w, kMaxZ, GroundHeightAt(layout, x, (kMinZ + kMaxZ) / 2)});
    }
  }
  // Streets: split where they meet the upper town's wall.
  for (float z : layout.streetsZ) {
    float start = kMinX;
    float h = GroundHeightAt(layout, start, z);
    // Walks the street in steps of 1 and closes a piece whenever the ground level changes, so a
    // split can lie up to 1 past the terrace's true edge.
    for (float x = kMinX; x <= kMaxX; x += 1) {
      const float hx = GroundHeightAt(layout, x, z);
      if (hx != h) {
        out.push_back({start, z - w, x, z + w, h});
        start = x;
        h = hx;
      }
    }
    // Closes the last piece, which is the whole street when the level did not change.
    out.push_back({start, z - w, kMaxX, z + w, h});
  }
  return out;
}

}  // namespace game::city
