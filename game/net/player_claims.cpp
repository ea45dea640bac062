/*
 * Holds the plain arithmetic behind the limits on player claims: a damage ceiling worked out from
 * the weapon catalogue and a speed test that remembers the last accepted position.
 */
#include "game/net/player_claims.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/foundation/weapon_catalogue.h"

namespace game {

std::string Describe(const engine::Vec3& v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
  return b;
}

bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A weapon with damage 25 gives 32.5, cut to 32, plus 1 = 33.
int MaxDamagePerRequest(const std::vector<WeaponSpec>& catalogue, float blastRadius) {
  int most = kPunchMaxDamage;
  // A ray deals the weapon's damage within +-30 %, the fraction dropped.
  for (const WeaponSpec& w : catalogue) most = std::max(most, static_cast<int>(w.damage * 1.3f) + 1);
  // A blast deals (radius - distance), the fraction dropped, times 20.
  most = std::max(most, static_cast<int>(blastRadius) * 20);
  return most;
}

bool MoveGate::Accept(const engine::Vec3& p, double now) {
  if (!Finite(p) || std::fabs(p.x) > 1e5f || std::fabs(p.y) > 1e5f || std::fabs(p.z) > 1e5f) return false;
  if (known_) {
    // Half a second after the last accepted position, 80 * 0.5 + 10 = 50 m is allowed. A clock
    // that runs backwards leaves just the slack.
    const double allowed = kMaxClaimSpeed * std::max(0.0, now - at_) + kMoveSlack;
    if (engine::Distance(p, last_) > allowed) return false;
  }
  known_ = true;
  last_ = p;
  at_ = now;
  return true;
}

}  // namespace game
