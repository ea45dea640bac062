// Mission 3, combat training: 60 s of targets, one at a time at random spots of the training
// ground; always paid, a level up at 5 targets.
#include "engine/core/world.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/dummy.h"
#include "game/missions/mission_rules.h"
#include "game/missions/spawn.h"
#include "game/missions/tasks_player.h"

namespace game {

// Scatters the target around PointSpawn in whole units, up to 22 along x and 7 along z, or around
// the origin when no point is set.
void TasksPlayer::SpawnTarget() {
  CombatTraining& t = combatTraining;
  engine::Vec3 at = t.PointSpawn ? t.PointSpawn->transform().position() : engine::Vec3(0);
  at.x += float(world().random().Range(-22, 21));
  at.z += float(world().random().Range(-7, 6));
  engine::GameObject* target = missions::SpawnAt(world(), kDummyTemplate, at);
  t.InstObject = target;
  if (!target) return;
  // Hit points grow linearly with the level: level 0 gives HPDummy itself, level 3 four times as
  // much.
  if (auto* d = target->GetComponent<Dummy>()) d->DummyHP = t.HPDummy * (t.TaskLevel + 1);
}

void TasksPlayer::CombatTrainingFrame() {
  CombatTraining& t = combatTraining;
  const float dt = world().time().deltaTime;
  if (t.TimeTask > 0) {
    t.TimeTask -= dt;
    SetTime(missions::SecondsText(t.TimeTask, textSec));
    TimeShowInfo -= dt;
    if (TimeShowInfo <= 0) SetInfo(textTarget + " " + std::to_string(t.NumberDestroyedTarget));
  } else if (!t.TaskFinish) {
    CombatTrainingEnd();
  }
}

void TasksPlayer::RegisterDestTarget() {
  CombatTraining& t = combatTraining;
  // A hit reported after the time is up or the mission has ended neither counts nor places another
  // target.
  if (t.TimeTask <= 0 || t.TaskFinish) return;
  ++t.NumberDestroyedTarget;
  SpawnTarget();
}

void TasksPlayer::CombatTrainingEnd() {
  CombatTraining& t = combatTraining;
  // Removes the target still standing when time runs out, so that it cannot outlast the mission.
  if (t.InstObject) world().Destroy(t.InstObject.Get());
  t.InstObject = nullptr;
  const int n = t.NumberDestroyedTarget;
  if (n >= missions::kTrainingTargetsForLevel) {
    t.TaskLevel = missions::TrainingLevelAfter(t.TaskLevel, n);
    PlayerPrefs::Of(world()).SetInt(KeyCombatTrainingLevel, t.TaskLevel);
    SetInfo(textDestroyTarget + " " + std::to_string(n) + " " + textLevel + " +1");
  } else {
    SetInfo(textDestroyTarget + " " + std::to_string(n));
  }
  // Comes after the level update, so reaching the threshold pays at the raised level, unlike the
  // parcel mission, which pays at the level played.
  missions::AddPlayerMoney(world(), missions::TrainingReward(n, t.TaskLevel));
  StartEndRoutine(3);
  t.TaskFinish = true;
}

}  // namespace game
