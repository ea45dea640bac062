#pragma once
// GameManager: the per-process registry that finds a networked entity's health from the entity's
// name ("Player 5", "Vehicle 12"). Damage requests name their target; the server's command
// handlers look the name up here.
//
// Contract:
// - Registering renames the scene object carrying the health component to the entity name, so a
//   hit collider on that object names its registry entry.
// - Registering a name that is already present (a host announces each entity twice: once as
//   server, once as client) keeps the first entry and leaves the object's name alone. An entry
//   whose component has since been destroyed counts as absent and is replaced.
// - Lookups of unknown names fail: nullptr, and the caller changes nothing. Removing an absent
//   name does nothing.
// - The maps live for the whole process, across scene loads; entries leave when their component
//   is disabled. Iteration order is the name order of the map (stable).
// - Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace game {

class SyncPlayerHP;
class SyncVehicleHP;

class GameManager {
 public:
  static std::map<std::string, engine::Ref<SyncPlayerHP>>& players();
  static std::map<std::string, engine::Ref<SyncVehicleHP>>& Vehicles();

  static void RegiserPlayer(const std::string& _netID, SyncPlayerHP* _playerHP);
  static void UnRegisterPlayer(const std::string& _playerID);
  static SyncPlayerHP* GetPlayerHP(const std::string& _playerID);

  static void RegiserVehicle(const std::string& _netID, SyncVehicleHP* _SyncVehicleHP);
  static void UnRegisterVehicle(const std::string& _VehicleID);
  static SyncVehicleHP* GetVehicleHP(const std::string& _vehicleID);

  // SyncPlayerName of every registered player, in map order; "" for a player whose name has not
  // arrived yet (or whose entity has no networked player).
  static std::vector<std::string> GetNamePlayers();

  // Empties both maps (tests, and a process that tears its worlds down).
  static void Clear();
};

}  // namespace game
