/*
 * Passes a player's entry into a marker on to the mission controller, which is looked up at each
 * entry, so the marker holds no pointer to it.
 */
#include "game/missions/task_enter.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/missions/tasks_player.h"

namespace game {

void TaskEnter::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("Player")) return;
  TasksPlayer* tasks = TasksPlayer::Of(world());
  if (!tasks || !tasks->isActiveAndEnabled()) return;  // missions are off (joined client, server)
  if (TaskCombatTraining) tasks->StartCombatTraining();
  if (BattleNoRules) tasks->StartBattleNoRules();
}

}  // namespace game
