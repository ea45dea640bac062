/*
 * Clamps a raw level number to the four rows of kEnemyLevels before the cast, so -2 becomes 0 and
 * 7 becomes 3.
 */
#include "game/missions/enemy_guns.h"

#include <string>

#include "engine/core/log.h"

namespace game::missions {

LevelAI CheckedLevel(int level) {
  if (level >= 0 && level <= 3) return LevelAI(level);
  const int fixed = level < 0 ? 0 : 3;
  engine::log::Warning("enemy level " + std::to_string(level) + " is out of 0..3: read as " + std::to_string(fixed));
  return LevelAI(fixed);
}

}  // namespace game::missions
