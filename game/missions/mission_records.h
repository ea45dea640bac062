#pragma once
// The five mission records the mission controller owns (TasksPlayer, tasks_player.h). Public
// fields are scene settings; the defaults are those of a new record. Templates are resource paths,
// scene objects are references that read null once their object is gone.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

// Mission 0, parcel delivery.
struct TaskBox {
  std::string PrefBox = "Task/Parcel";      // the parcel template (a boxMoney with TaskBox set)
  engine::Ref<engine::GameObject> BoxTarget;  // the parcel in the world
  int MustCollectedBox = 3;                  // raised by the level at every start, never lowered
  int CollectedBox = 0;
  int AddMoney = 0;
  int TaskLevel = 0;
  float StartTime = 30;
  float TimeTask = 0;
  float AddTime = 10;
  bool TaskStart = false, TaskFinish = false;
};

// Mission 1, reach a point.
struct GetToPoint {
  std::string PrefObjSpawn = "Task/Point";       // the target template (a boxMoney with TaskToPoint)
  engine::Ref<engine::GameObject> BoxMoney;      // parent of the world's money boxes
  engine::Ref<engine::GameObject> SpawnObj;      // the target in the world
  int AddMoney = 0;
  float StartTime = 120;
  float TimeTask = 0;
  bool TaskStart = false, TaskFinish = false, TaskDone = false;
};

// Mission 2, eliminate a gang.
struct EliminateGang {
  engine::Ref<engine::GameObject> pointTask;  // parent of the gang locations; their children are spawn points
  engine::Ref<engine::GameObject> PointTask;  // the location of this run
  int MustEnemy = 2;
  int KillEnemy = 0;
  int TaskLevel = 0;
  float TimeSearchEnemy = 120;
  float TimeDestroyTask = 120;
  float TimeTask = 0;
  std::vector<engine::Ref<engine::GameObject>> createEnemy;  // every member spawned; emptied on failure
  bool TaskStart = false, SearchBand = false, TaskFinish = false;
};

// Mission 3, combat training.
struct CombatTraining {
  engine::Ref<engine::GameObject> TaskEnter;   // the training marker
  engine::Ref<engine::GameObject> PointSpawn;  // centre of the target area
  engine::Ref<engine::GameObject> InstObject;  // the target standing now
  int TaskLevel = 0;
  int HPDummy = 80;
  int NumberDestroyedTarget = 0;
  float TimeTask = 60;
  bool TaskFinish = false;
};

// Mission 4, the fight without rules.
struct BattleNoRules {
  engine::Ref<engine::GameObject> TaskEnter;        // the fight marker
  engine::Ref<engine::GameObject> Fence;            // raised only during a fight
  engine::Ref<engine::GameObject> PointSpawnEnemy;  // where the opponent stands
  engine::Ref<engine::GameObject> InstEnemy;        // the opponent
  int TaskLevel = 0;
  int HPEnemy = 100;  // the opponent's base health; also the gang members' base health
  int NumberDestroyedEnemy = 0;
  float TimeTask = 60;
  bool TaskFinish = false;
};

inline constexpr char kEnemyTemplate[] = "Task/Enemy";
inline constexpr char kDummyTemplate[] = "Task/Dummy";

}  // namespace game
