#pragma once
// The one seedable random generator of a world. Same seed, same calls -> same numbers, on every
// machine (the mapping to ranges is ours, not the standard library's distributions).
#include <cstdint>

#include "engine/math/math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextU32();
  float Value();                        // [0, 1)
  int Range(int a, int b);              // a whole number from a to b, both included
  float Range(float a, float b);        // [a, b)
  Vec2 InsideUnitCircle();              // uniform in the unit disc
  Vec3 InsideUnitSphere();
  Vec3 OnUnitSphere();

 private:
  uint64_t s_[2];
};

}  // namespace engine
