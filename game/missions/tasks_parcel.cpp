// Mission 0, parcel delivery: parcels placed one at a time on low ground anywhere in the city,
// +AddTime for each but the last, the requirement growing with the level.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/mission_rules.h"
#include "game/missions/parcel_area.h"
#include "game/missions/spawn.h"
#include "game/missions/tasks_player.h"

namespace game {

// Runs once per frame while mission 0 is current. The first call sets up the record and places a
// parcel, and later calls run the clock. Once the clock is at zero, TaskBoxEnd runs one time,
// because the TaskFinish it sets blocks that branch until the next setup.
void TasksPlayer::TaskBoxFrame() {
  TaskBox& t = taskBox;
  const float dt = world().time().deltaTime;
  if (!t.TaskStart) {
    t.TaskStart = true;
    t.TaskFinish = false;
    t.CollectedBox = 0;
    t.TaskLevel = missions::ReadLevel(world(), KeyTaskLevelBox, missions::kMaxParcelLevel);
    t.MustCollectedBox += t.TaskLevel;
    SetInfo(Caption(textFindParcels, t.TaskLevel), true);
    t.TimeTask = t.StartTime;
    ShowPointer(true);
    SpawnParcel();
  }
  if (t.TimeTask > 0) {
    t.TimeTask = missions::TickAutomaticClock(t.TimeTask, dt);
    SetTime(missions::SecondsText(t.TimeTask, textSec));
    TimeShowInfo -= dt;
    if (TimeShowInfo <= 0) {
      SetInfo(textBox + " " + std::to_string(t.CollectedBox) + "/" + std::to_string(t.MustCollectedBox));
    }
    PointAt(t.BoxTarget.Get());
  } else if (!t.TaskFinish) {
    TaskBoxEnd();
  }
}

void TasksPlayer::SpawnParcel() {
  const missions::ParcelSpot spot = missions::FindParcelSpot(world(), parcelFallbackPoint);
  if (spot.fallback) {
    ++parcelFallbacks;
    engine::log::Warning("parcel: no low ground found in " + std::to_string(missions::kParcelTries) +
                         " rays; placed at the fallback point");
  }
  // Overwrites the reference to the previous parcel, so the pointer turns to the new one from the
  // next PointAt.
  taskBox.BoxTarget = missions::SpawnAt(world(), taskBox.PrefBox, spot.position);
}

// With three parcels required, the first and second add time and place another. The third sets the
// clock to 0, which sends the next TaskBoxFrame into its end branch.
void TasksPlayer::RegisterBoxTaskBox() {
  TaskBox& t = taskBox;
  ++t.CollectedBox;
  if (t.CollectedBox < t.MustCollectedBox) {
    SetInfo("+" + std::to_string(engine::RoundToInt(t.AddTime)) + textSec, true);
    t.TimeTask += t.AddTime;
    SpawnParcel();
  } else {
    t.TimeTask = 0;
  }
}

void TasksPlayer::TaskBoxEnd() {
  TaskBox& t = taskBox;
  // The count decides the result, since a completed delivery also arrives here with the clock at
  // zero.
  if (t.CollectedBox < t.MustCollectedBox) {
    SetInfo(textMissionFailed, true);
    if (t.BoxTarget) world().Destroy(t.BoxTarget.Get());
  } else {
    SetInfo(textMissionComplete, true);
    // Paid before the level changes, so the reward is for the level just played.
    missions::AddPlayerMoney(world(), missions::ParcelReward(t.AddMoney, t.TaskLevel));
    // A win at level 9 still updates and saves the level; from level 10 a win only pays.
    if (t.TaskLevel <= 9) {
      t.TaskLevel = missions::ParcelLevelAfterWin(t.TaskLevel);
      PlayerPrefs::Of(world()).SetInt(KeyTaskLevelBox, t.TaskLevel);
    }
  }
  StartEndRoutine(0);
  ShowPointer(false);
  t.BoxTarget = nullptr;
  SetTime("");
  t.TaskFinish = true;
}

}  // namespace game
