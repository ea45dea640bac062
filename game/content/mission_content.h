#pragma once
// The missions' content: the templates "Task/Enemy" (an AIEnemy person with its animator states
// and three guns), "Task/Dummy" (a hanging training target with a health bar), "Task/Parcel" and
// "Task/Point" (the mission pick-ups), and the "Map" scene's mission objects:
//   TasksPlayer on the camera rig, with the HUD lines TextTimeTask and TextInfoTask and the
//   arrow "Pointer"; "TaskEnterTraining" and "TaskEnterBattle" (the markers), "FenceBattle",
//   "PointSpawnTraining", "PointSpawnEnemyBattle", "PointTaskGang" (gang locations and their
//   spawn points), "Shelter_n" cover boxes with their cover points, and "BoxMoney" (the world's
//   money boxes "BoxMoney_<id>").
// The records' times, rewards and health come from the mission table (assets/missions.json,
// game/missions/mission_table.h). Money boxes with a duplicate id are left out with an error (they
// would share one saved key).
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class TasksPlayer;

void RegisterMissionTemplates(engine::World& world);
// Builds the mission objects of the map and the controller on the rig (after the HUD).
TasksPlayer* BuildMissions(engine::World& world, engine::GameObject* cameraRig);

}  // namespace game
