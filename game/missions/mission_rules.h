#pragma once
// The missions' arithmetic as plain functions: the seconds shown, the clocks, the gang's size by
// level, the rewards and levels after a win, and how saved levels and money are read and added
// safely. The controller and the tests share them.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/missions/enemy_level.h"

namespace engine {
class World;
}

namespace game::missions {

// The rounded remaining time (halves to even), a space and the unit: 2.5 -> "2 sec".
std::string SecondsText(float seconds, std::string_view textSec);

// One frame of an automatic mission's clock: half speed below 10 s.
float TickAutomaticClock(float timeTask, float dt);

struct GangSize {
  int mustEnemy;
  LevelAI level;
};
// Kills required and the members' level for a gang level: 0-3 L+1 Easy, 4-9 L-3 Normal,
// 10-14 L-8 Hard, 15 and above 6 Impossible.
GangSize GangForLevel(int taskLevel);
inline constexpr int kMaxGangMembers = 6;

// Rewards, L being the level when the run started.
int ParcelReward(int addMoney, int level);            // AddMoney + 200 L
int ParcelLevelAfterWin(int level);                   // L + 1 while L <= 9
int GangReward(int raisedLevel);                      // 100 (L + 1) + 100
int TrainingLevelAfter(int level, int destroyed);     // L + 1 at 5 targets or more
int TrainingReward(int destroyed, int levelAfter);    // N (L' + 1) 50
int FightReward(int level);                           // 50 L + 300
inline constexpr int kTrainingTargetsForLevel = 5;

// Highest level a saved key may hold before the rewards would leave 32 bits; the parcel mission
// stops at 10 by its own rule.
inline constexpr int kMaxSavedLevel = 100000;
inline constexpr int kMaxParcelLevel = 10;

// Reads a mission level from its saved key. A damaged or hand-edited value (below 0, above
// `maxLevel`) is logged and read as the nearest bound; the key is left as it is until the mission
// writes it at its end.
int ReadLevel(engine::World& world, std::string_view key, int maxLevel = kMaxSavedLevel);
// Adds to "playerMoney" at once (read, add, write), saturating at the 32-bit bounds.
void AddPlayerMoney(engine::World& world, int amount);

}  // namespace game::missions
