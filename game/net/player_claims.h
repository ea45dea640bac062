#pragma once
// What a server accepts of a player's own claims: where the person stands, how hard it hit, and
// where its rocket left from. A client may only claim what a player could do in the game:
//
// - Positions must be finite and may move no faster than kMaxClaimSpeed (a car at full speed,
//   with a margin) plus kMoveSlack since the last accepted one; anything else is dropped and the
//   server keeps the last good position. The allowance grows with the time since that position,
//   so an honest player who really did travel far is believed again soon. The first position,
//   and the first after a respawn, are taken as they come: the owner places its own person.
// - A damage request carries at most MaxDamagePerRequest: one ray of the strongest catalogued
//   weapon at the top of its random spread, a punch, or a rocket's blast at its centre. No
//   negative amount is taken but the medicine's, which names the sender itself and only while
//   it lives.
// - The shooter must stand within reach of its target: a ray's length, or a rocket's flight
//   while one of its rockets may still be flying, each with a margin for latency.
// - A rocket leaves from within kMaxMuzzleDistance of the shooter.
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace game {

struct WeaponSpec;

inline constexpr float kMaxClaimSpeed = 80.0f;       // metres per second
inline constexpr float kMoveSlack = 10.0f;           // metres
inline constexpr float kShotReach = 50.0f + 15.0f;   // a weapon ray, plus latency
inline constexpr float kRocketReach = 60.0f * 2.5f + 5.0f + 25.0f;  // flight, blast radius, latency
inline constexpr double kRocketFlightSeconds = 3.0;
inline constexpr float kMaxMuzzleDistance = 8.0f;
inline constexpr int kPunchMaxDamage = 24;
inline constexpr float kRocketBlastRadius = 5.0f;  // the rocket's RadiusForce

// "(x, y, z)" for log lines.
std::string Describe(const engine::Vec3& v);

bool Finite(const engine::Vec3& v);

// The largest amount one honest damage request can carry.
int MaxDamagePerRequest(const std::vector<WeaponSpec>& catalogue, float blastRadius);

// The last accepted position of a player, and the test of the next one.
class MoveGate {
 public:
  // true: `p` is believable at `now` (seconds) and becomes the last accepted position.
  bool Accept(const engine::Vec3& p, double now);
  void Forget() { known_ = false; }  // the next finite position is taken as it comes (respawn)
  bool Known() const { return known_; }
  const engine::Vec3& Last() const { return last_; }

 private:
  bool known_ = false;
  engine::Vec3 last_{0};
  double at_ = 0;
};

}  // namespace game
