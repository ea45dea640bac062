#pragma once
// TaskEnter: a mission marker, a trigger volume in the world. A collider tagged "Player" entering
// it starts combat training (TaskCombatTraining) and then the fight without rules (BattleNoRules)
// on the mission controller; anything else is ignored.
#include "engine/core/component.h"

namespace game {

class TaskEnter : public engine::Component {
 public:
  bool TaskCombatTraining = false;
  bool BattleNoRules = false;

  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
