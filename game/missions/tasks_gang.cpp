// Mission 2, eliminate a gang: find the gang's location (within 30 units, or by hitting one of
// them), then kill the required number; each kill adds 10 s.
#include <algorithm>

#include "engine/core/world.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/mission_rules.h"
#include "game/missions/tasks_player.h"

namespace game {

// The first frame of a run picks the place, spawns the gang and starts the search clock; later
// frames count down. SearchBand splits the run into the search, with the arrow aimed each frame,
// and the fight. When the clock reaches zero, by time or by the last kill, EliminateGangEnd runs
// once.
void TasksPlayer::EliminateGangFrame() {
  EliminateGang& g = eliminateGang;
  if (!PlayerObj) return;  // waits for the local player's body
  const float dt = world().time().deltaTime;
  if (!g.TaskStart) {
    g.TaskStart = true;
    g.TaskFinish = false;
    g.KillEnemy = 0;
    g.MustEnemy = 0;
    engine::GameObject* root = g.pointTask.Get();
    const int n = root ? root->transform().childCount() : 0;
    // n - 1 is the last child's index; with no locations the draw is skipped and PointTask is
    // null.
    g.PointTask = n > 0 ? root->transform().GetChild(world().random().Range(0, n - 1))->gameObject() : nullptr;
    g.TaskLevel = missions::ReadLevel(world(), KeyTaskLevelEliminateGang);
    const missions::GangSize size = missions::GangForLevel(g.TaskLevel);
    // Must be set before SpawnGang, which takes its head count from MustEnemy and its place from
    // PointTask.
    g.MustEnemy = size.mustEnemy;
    SpawnGang(size.level);
    SetInfo(Caption(textFindGang, g.TaskLevel), true);
    g.TimeTask = g.TimeSearchEnemy;
    ShowPointer(true);
  }
  if (g.TimeTask > 0) {
    g.TimeTask = missions::TickAutomaticClock(g.TimeTask, dt);
    SetTime(missions::SecondsText(g.TimeTask, textSec));
    if (!g.SearchBand) {
      PointAt(g.PointTask.Get());
      if (g.PointTask && engine::Distance(PlayerObj->transform().position(), g.PointTask->transform().position()) <
                             kGangFoundDistance) {
        GangFound();
      }
    } else {
      TimeShowInfo -= dt;
      if (TimeShowInfo <= 0) SetInfo(textTaskGang);
    }
  } else if (!g.TaskFinish) {
    EliminateGangEnd();
  }
}

void TasksPlayer::SpawnGang(LevelAI level) {
  EliminateGang& g = eliminateGang;
  engine::GameObject* location = g.PointTask.Get();
  if (!location) return;
  const int points = location->transform().childCount();
  // Capped by the location's children as well, so GetChild(i) stays within range.
  const int n = std::min({g.MustEnemy, points, missions::kMaxGangMembers});
  for (int i = 0; i < n; ++i) {
    engine::Transform* p = location->transform().GetChild(i);
    engine::GameObject* e = world().Instantiate(kEnemyTemplate, p->position(), p->rotation());
    if (!e) continue;
    if (auto* ai = e->GetComponent<AIEnemy>()) {
      ai->AILevel = level;
      ai->eliminateGang = true;
      // Health follows the fight mission's base and level, not the gang's own level: base 100 at
      // fight level 2 gives each member 120.
      ai->AIHP = battleNoRules.HPEnemy + 10 * battleNoRules.TaskLevel;
    }
    g.createEnemy.push_back(e);
  }
}

void TasksPlayer::StartTaskPlayerFire() {
  // Later hits must not reach GangFound again, as each would refill the clock to TimeDestroyTask.
  if (eliminateGang.SearchBand) return;
  GangFound();
}

// Reached by coming close or by a hit. The destroy time replaces what was left of the search time
// and is not added to it.
void TasksPlayer::GangFound() {
  EliminateGang& g = eliminateGang;
  g.SearchBand = true;
  g.TimeTask = g.TimeDestroyTask;
  ShowPointer(false);
}

void TasksPlayer::RegisterKillEnemy() {
  EliminateGang& g = eliminateGang;
  // Once the clock is at zero the result is settled, so a late kill adds neither to the count nor
  // to the time.
  if (g.TimeTask <= 0) return;
  ++g.KillEnemy;
  g.TimeTask += kGangKillBonus;
  if (g.KillEnemy < g.MustEnemy) {
    SetInfo("+" + std::to_string(kGangKillBonus) + " " + textSec + " " + textTime, true);
  } else {
    // The last required kill drops the bonus just added and empties the clock, which sends the
    // next frame to EliminateGangEnd.
    g.TimeTask = 0;
  }
}

// The kill count decides the result, not the clock, since a win also arrives here with the clock
// at zero.
void TasksPlayer::EliminateGangEnd() {
  EliminateGang& g = eliminateGang;
  if (g.KillEnemy < g.MustEnemy) {
    // SearchBand tells the two failures apart: gang found but not destroyed, or never found.
    SetInfo(g.SearchBand ? textFailedNoDestoroy : textFailedFind);
    SetTime(textMissionFailed);
    for (auto& e : g.createEnemy) {
      if (e) world().Destroy(e.Get());
    }
    g.createEnemy.clear();
  } else {
    SetInfo(textMissionComplete);
    g.TaskLevel += 1;
    PlayerPrefs::Of(world()).SetInt(KeyTaskLevelEliminateGang, g.TaskLevel);
    // The reward takes the level already raised: a win at level 3 saves 4 and pays 100 * 4 + 100 =
    // 500.
    missions::AddPlayerMoney(world(), missions::GangReward(g.TaskLevel));
  }
  // An arrow left pointing at a gang that is gone would mislead through the next countdown.
  ShowPointer(false);
  StartEndRoutine(2);
  // Without this flag the frame method would come back here each frame while the clock is at zero,
  // raising the level and paying again.
  g.TaskFinish = true;
}

}  // namespace game
