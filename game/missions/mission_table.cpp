// The mission table copied into the controller's records.
#include "game/missions/mission_table.h"

#include "game/missions/tasks_player.h"

namespace game {

// Copies without looking at t.errors: a field that was not read holds MissionTable's own default
// and still overwrites the record. Only settings are written; levels, counts and running clocks
// stay as they are. HPEnemy also sets the gang members' base health.
void ApplyMissionTable(const MissionTable& t, TasksPlayer& tasks) {
  tasks.taskBox.StartTime = t.parcels.StartTime;
  tasks.taskBox.AddTime = t.parcels.AddTime;
  tasks.taskBox.AddMoney = t.parcels.AddMoney;
  tasks.taskBox.MustCollectedBox = t.parcels.MustCollectedBox;
  tasks.getToPoint.StartTime = t.point.StartTime;
  tasks.getToPoint.AddMoney = t.point.AddMoney;
  tasks.eliminateGang.MustEnemy = t.gang.MustEnemy;
  tasks.eliminateGang.TimeSearchEnemy = t.gang.TimeSearchEnemy;
  tasks.eliminateGang.TimeDestroyTask = t.gang.TimeDestroyTask;
  tasks.combatTraining.HPDummy = t.training.HPDummy;
  tasks.battleNoRules.HPEnemy = t.fight.HPEnemy;
}

}  // namespace game
