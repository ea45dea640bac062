#pragma once
// DamageDummy: a stand-in target tagged "Enemy" for trying out shots and punches before the
// computer-controlled enemies exist. It takes the by-name message "ApplyDamage" (whole health
// points), logs each hit, falls over (hidden, no collider) at 0 and stands up again after
// `reviveSeconds` with full health.
#include <cstdint>

#include "engine/core/component.h"

namespace game {

class DamageDummy : public engine::Component {
 public:
  int32_t maxHealth = 100;
  int32_t health = 100;
  float reviveSeconds = 3;
  int32_t hitsTaken = 0;
  int32_t damageTaken = 0;

  void ApplyDamage(int32_t damage);
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

 private:
  engine::Routine Revive();
  void SetStanding(bool standing);
};

}  // namespace game
