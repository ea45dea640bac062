/*
 * Turns a seed into a repeatable stream of 32-bit numbers and maps it to floats, ranges and
 * points; the helpers all draw from NextU32 and so advance one shared state.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

static uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
  s_[0] = SplitMix(seed);
  s_[1] = SplitMix(seed);
}

// xorshift128+
uint32_t Random::NextU32() {
  uint64_t s1 = s_[0];
  const uint64_t s0 = s_[1];
  s_[0] = s0;
  s1 ^= s1 << 23;
  s_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<uint32_t>((s_[1] + s0) >> 32);
}

// Keeping 24 bits makes the conversion to float exact, so the largest result is 16777215/16777216,
// below 1.
float Random::Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

int Random::Range(int a, int b) {
  if (b < a) std::swap(a, b);
  // Widening to 64 bits avoids overflow. For 1 to 6 the span is 6, and a draw of 2^31 gives 1 + 3
  // = 4.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

Vec2 Random::InsideUnitCircle() {
  // The square root spreads points evenly by area: a draw of 0.25 gives radius 0.5, which encloses
  // a quarter of the disc.
  float r = std::sqrt(Value());
  float t = Value() * 2.0f * kPi;
  return {r * std::cos(t), r * std::sin(t)};
}

Vec3 Random::OnUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float t = Value() * 2.0f * kPi;
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(t), r * std::sin(t), z};
}

Vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

}  // namespace engine
