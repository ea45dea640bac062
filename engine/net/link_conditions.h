#pragma once
// LinkConditions: a test option that makes a transport's unreliable channels behave like a bad
// network. Applied to whole outgoing packets of the Unreliable and UnreliableSequenced channels
// only; reliable channels are never touched. Seeded, so a failing run can be repeated.
#include <cstdint>
#include <functional>

namespace engine::net {

struct LinkConditions {
  float lossRate = 0.0f;     // 0..1, fraction of packets dropped
  float delayMs = 0.0f;      // every surviving packet is held this long
  float jitterMs = 0.0f;     // plus a uniform 0..jitterMs
  float reorderRate = 0.0f;  // 0..1, fraction held back further so later packets overtake it
  uint32_t seed = 1;

  bool Active() const { return lossRate > 0 || delayMs > 0 || jitterMs > 0 || reorderRate > 0; }
};

// Milliseconds from an arbitrary origin; tests may inject their own.
using MsClock = std::function<double()>;
MsClock SteadyMsClock();

}  // namespace engine::net
