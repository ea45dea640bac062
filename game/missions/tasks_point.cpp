// Mission 1, reach a point: a target object over one of the money boxes' places; the money boxes
// are hidden while it runs.
#include "engine/core/world.h"
#include "game/missions/mission_rules.h"
#include "game/missions/tasks_player.h"

namespace game {

// Switches the children and leaves the root object itself alone. Without a root there is nothing
// to do.
void TasksPlayer::ShowMoneyBoxes(bool shown) {
  engine::GameObject* root = getToPoint.BoxMoney.Get();
  if (!root) return;
  for (engine::Transform* c : root->transform().children()) c->gameObject()->SetActive(shown);
}

void TasksPlayer::GetToPointFrame() {
  GetToPoint& g = getToPoint;
  const float dt = world().time().deltaTime;
  if (!g.TaskStart) {
    g.TaskStart = true;
    g.TaskFinish = false;
    g.TaskDone = false;
    SetInfo(textFindItem, true);
    g.TimeTask = g.StartTime;
    engine::GameObject* root = g.BoxMoney.Get();
    const int n = root ? root->transform().childCount() : 0;
    // With no money boxes no target is created. PointAt then ignores the null target, and the
    // mission runs until its clock is out.
    if (n > 0) {
      // Both bounds of the draw are valid child indices, hence n - 1. A box at height 1 puts the
      // target at 1.7.
      const engine::Vec3 at = root->transform().GetChild(world().random().Range(0, n - 1))->position();
      g.SpawnObj = world().Instantiate(g.PrefObjSpawn, at + engine::Vec3(0, 0.7f, 0));
    }
    ShowMoneyBoxes(false);
    ShowPointer(true);
  }
  if (g.TimeTask > 0) {
    g.TimeTask = missions::TickAutomaticClock(g.TimeTask, dt);
    SetTime(missions::SecondsText(g.TimeTask, textSec));
    PointAt(g.SpawnObj.Get());
  } else if (!g.TaskFinish) {
    GetToPointEnd();
  }
}

// Only records success; the reward and messages follow when the next GetToPointFrame sees the zero
// clock.
void TasksPlayer::RegisterGetToPoint() {
  getToPoint.TaskDone = true;
  getToPoint.TimeTask = 0;
}

void TasksPlayer::GetToPointEnd() {
  GetToPoint& g = getToPoint;
  if (g.TaskDone) {
    SetInfo(textMissionComplete, true);
    missions::AddPlayerMoney(world(), g.AddMoney);
  } else {
    SetInfo(textMissionFailed, true);
    if (g.SpawnObj) world().Destroy(g.SpawnObj.Get());
  }
  // The money boxes stay hidden during the wait, as EndRoutine shows them again.
  StartEndRoutine(1);
  g.TaskFinish = true;
  ShowPointer(false);
}

}  // namespace game
