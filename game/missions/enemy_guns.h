#pragma once
// The enemies' three guns and the level table. Fixed values; each enemy copies the stock array
// and its level setup changes the copy.
#include <array>

#include "game/missions/enemy_level.h"

namespace game::missions {

struct EnemyGun {
  int DamageGun;      // per ray
  int TotalRay;       // rays per shot
  float FireRate;     // seconds between shots
  int RoundsStore;    // magazine
  int TotalRounds;    // stock
  float TimeReload;
  float Scatter;
  const char* shotState;    // "" for none
  const char* reloadState;
  const char* shotSound;    // the default of AIEnemy::ShotGun
};

inline constexpr int kGunCount = 3;
inline constexpr std::array<EnemyGun, kGunCount> kEnemyGuns{{
    {12, 1, 0.8f, 10, 50, 2.5f, 0.02f, "", "PistolReload", "Sound/Enemy/ShotPistol"},
    {15, 5, 1.2f, 4, 20, 3.0f, 0.05f, "PumpShoot", "ReloadPump", "Sound/Enemy/ShotPump"},
    {15, 1, 0.35f, 25, 125, 3.5f, 0.015f, "RifleShot", "ReloadRifle", "Sound/Enemy/ShotRifle"},
}};

struct EnemyLevelSetup {
  int IdGun;
  int RadiusDetection;
  float TimerFight;     // < 0: keep the component's own value
  float SpeedRun;       // < 0: keep the component's own value
  bool aggression;
  bool fireAI;
  int stockFactor;      // 0 empties the stocks, 1 keeps them, 2 doubles them
  float TimeAggression; // Easy only
};

inline constexpr std::array<EnemyLevelSetup, 4> kEnemyLevels{{
    {0, 10, -1, 4, false, false, 0, 15},
    {0, 15, 2.8f, -1, true, false, 1, 0},
    {1, 20, 2.5f, -1, true, true, 1, 0},
    {2, 25, 2.2f, -1, true, true, 2, 0},
}};

// A level from outside (a spawner, a table) outside 0..3 is logged and read as the nearest one.
LevelAI CheckedLevel(int level);

}  // namespace game::missions
