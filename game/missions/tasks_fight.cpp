// Mission 4, the fight without rules: one Normal opponent inside the raised fence, 60 s.
#include "engine/core/world.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/mission_rules.h"
#include "game/missions/spawn.h"
#include "game/missions/tasks_player.h"

namespace game {

// Health grows by 10 per fight level: a base of 100 at level 3 gives 130. With no spawn point set
// the opponent stands at the world's origin.
void TasksPlayer::SpawnOpponent() {
  BattleNoRules& b = battleNoRules;
  const engine::Vec3 at = b.PointSpawnEnemy ? b.PointSpawnEnemy->transform().position() : engine::Vec3(0);
  engine::GameObject* e = missions::SpawnAt(world(), kEnemyTemplate, at);
  b.InstEnemy = e;
  if (!e) return;
  if (auto* ai = e->GetComponent<AIEnemy>()) {
    ai->AILevel = LevelAI::Normal;
    ai->battleNoRules = true;
    ai->AIHP = b.HPEnemy + 10 * b.TaskLevel;
  }
}

void TasksPlayer::BattleNoRulesFrame() {
  BattleNoRules& b = battleNoRules;
  const float dt = world().time().deltaTime;
  if (b.TimeTask > 0) {
    b.TimeTask -= dt;
    TimeShowInfo -= dt;
    if (TimeShowInfo <= 0) SetInfo(textEndFight + " ");
    SetTime(missions::SecondsText(b.TimeTask, textSec));
    // Zeroing the clock leaves the ending to the next frame's else branch, so a win and a timeout
    // finish through the same call.
    if (b.NumberDestroyedEnemy > 0) b.TimeTask = 0;
  } else if (!b.TaskFinish) {
    BattleNoRulesEnd();
  }
}

void TasksPlayer::RegisterDestEnemy() {
  BattleNoRules& b = battleNoRules;
  // A kill reported after the clock has run out or the fight has ended is not counted, so it
  // cannot change the result.
  if (b.TimeTask <= 0 || b.TaskFinish) return;
  ++b.NumberDestroyedEnemy;
}

void TasksPlayer::BattleNoRulesEnd() {
  BattleNoRules& b = battleNoRules;
  if (b.NumberDestroyedEnemy > 0) {
    SetInfo(textWin);
    b.InstEnemy = nullptr;
    // Paid at the level fought, before the raise: level 2 pays 50 * 2 + 300 = 400, and 3 is then
    // saved.
    missions::AddPlayerMoney(world(), missions::FightReward(b.TaskLevel));
    b.TaskLevel += 1;
    PlayerPrefs::Of(world()).SetInt(KeyBattleNoRulesLevel, b.TaskLevel);
  } else if (engine::GameObject* e = b.InstEnemy.Get()) {
    auto* ai = e->GetComponent<AIEnemy>();
    if (ai && ai->AIHP > 0) {
      SetInfo(textDefeat);
      world().Destroy(e);
    }
  }
  if (b.Fence) b.Fence->SetActive(false);
  StartEndRoutine(4);
  // Stops BattleNoRulesFrame from ending the same fight again, which would pay the reward on every
  // frame.
  b.TaskFinish = true;
}

}  // namespace game
