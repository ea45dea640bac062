/*
 * Works out the missions' clock steps, gang sizes, rewards and next levels from the arguments
 * alone, keeping no state between calls. ReadLevel and AddPlayerMoney are the two that reach
 * PlayerPrefs, and both bound what they handle. Callers hold the level and choose whether a reward
 * is computed before or after it is raised.
 */
#include "game/missions/mission_rules.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/math/math.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace game::missions {

std::string SecondsText(float seconds, std::string_view textSec) {
  std::string out = std::to_string(engine::RoundToInt(seconds));
  out += ' ';
  out += textSec;
  return out;
}

// The step is chosen by the time before the tick, so the last 10 s on the clock last about 20 s of
// play.
float TickAutomaticClock(float timeTask, float dt) { return timeTask - (timeTask < 10 ? dt / 2 : dt); }

// The count drops back when the tier rises: level 3 gives 4 Easy members, level 4 gives 1 Normal.
GangSize GangForLevel(int L) {
  if (L <= 3) return {L + 1, LevelAI::Easy};
  if (L <= 9) return {L - 3, LevelAI::Normal};
  if (L <= 14) return {L - 8, LevelAI::Hard};
  return {kMaxGangMembers, LevelAI::Impossible};
}

int ParcelReward(int addMoney, int level) { return addMoney + 200 * level; }
int ParcelLevelAfterWin(int level) { return level <= 9 ? level + 1 : level; }
int GangReward(int raisedLevel) { return 100 * raisedLevel + 100; }
int TrainingLevelAfter(int level, int destroyed) {
  return destroyed >= kTrainingTargetsForLevel ? level + 1 : level;
}
// From level 0, five targets raise the level to 1 and pay 5 * 2 * 50 = 500; four leave it at 0 and
// pay 200.
int TrainingReward(int destroyed, int levelAfter) { return destroyed * (levelAfter + 1) * 50; }
int FightReward(int level) { return 50 * level + 300; }

int ReadLevel(engine::World& world, std::string_view key, int maxLevel) {
  const int32_t v = PlayerPrefs::Of(world).GetInt(key);
  if (v >= 0 && v <= maxLevel) return v;
  const int fixed = v < 0 ? 0 : maxLevel;
  engine::log::Warning("saved level \"" + std::string(key) + "\" = " + std::to_string(v) + " is out of 0.." +
                       std::to_string(maxLevel) + ": read as " + std::to_string(fixed));
  return fixed;
}

void AddPlayerMoney(engine::World& world, int amount) {
  PlayerPrefs& prefs = PlayerPrefs::Of(world);
  // Summed in 64 bits so it cannot wrap before the clamp: 2147483600 + 300 is stored as
  // 2147483647.
  const int64_t sum = int64_t(prefs.GetInt(KeyPlayerMoney)) + amount;
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  prefs.SetInt(KeyPlayerMoney, int32_t(std::clamp(sum, lo, hi)));
}

}  // namespace game::missions
