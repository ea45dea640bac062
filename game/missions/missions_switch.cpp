/*
 * Shuts the missions down in a running world: first the controller, then what it shows, then what
 * it spawned. With the controller disabled, TaskEnter ignores its markers, so nothing restarts a
 * fight or training through them. Without a controller nothing is touched.
 */
#include "game/missions/missions_switch.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/dummy.h"
#include "game/missions/tasks_player.h"

namespace game {

void SwitchMissionsOff(engine::World& world) {
  TasksPlayer* t = TasksPlayer::Of(world);
  if (!t) return;
  t->StopAllCoroutines();
  t->SetEnabled(false);
  auto hide = [](const engine::Ref<engine::GameObject>& o) {
    if (o) o->SetActive(false);
  };
  hide(t->combatTraining.TaskEnter);
  hide(t->battleNoRules.TaskEnter);
  hide(t->battleNoRules.Fence);
  hide(t->Pointer);
  if (t->TextTimeTask) t->TextTimeTask->text.clear();
  if (t->TextInfoTask) t->TextInfoTask->text.clear();
  // Takes the reference itself, not a copy, so the record is emptied along with the object.
  auto remove = [&world](engine::Ref<engine::GameObject>& o) {
    if (o) world.Destroy(o.Get());
    o = nullptr;
  };
  remove(t->taskBox.BoxTarget);
  remove(t->getToPoint.SpawnObj);
  remove(t->combatTraining.InstObject);
  remove(t->battleNoRules.InstEnemy);
  for (auto& e : t->eliminateGang.createEnemy) remove(e);
  t->eliminateGang.createEnemy.clear();
  // Sweeps by type because a record can let go of an object first: BattleNoRulesEnd clears
  // InstEnemy after a win.
  for (AIEnemy* e : world.FindObjectsOfType<AIEnemy>(true)) world.Destroy(e->gameObject());
  for (Dummy* d : world.FindObjectsOfType<Dummy>(true)) world.Destroy(d->gameObject());
  engine::log::Info("missions are off in this game");
}

}  // namespace game
