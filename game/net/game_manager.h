#pragma once
// GameManager: the world's registry that finds a networked entity's health from the entity's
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
// - One registry per world (GameManager::Of(world)); the maps live as long as the world, across
//   scene loads; entries leave when their component is disabled. Iteration order is the name
//   order of the map (stable).
// - Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "game/ui/interface_links.h"

namespace game {

class SyncPlayerHP;
class SyncVehicleHP;

class GameManager : public engine::System, public PlayerRoster {
 public:
  // Fills the world's player roster slot (the HUD's player list reads it).
  explicit GameManager(engine::World& world);
  static GameManager& Of(engine::World& world);

  std::map<std::string, engine::Ref<SyncPlayerHP>>& players() { return players_; }
  std::map<std::string, engine::Ref<SyncVehicleHP>>& Vehicles() { return vehicles_; }

  void RegiserPlayer(const std::string& _netID, SyncPlayerHP* _playerHP);
  void UnRegisterPlayer(const std::string& _playerID);
  SyncPlayerHP* GetPlayerHP(const std::string& _playerID);

  void RegiserVehicle(const std::string& _netID, SyncVehicleHP* _SyncVehicleHP);
  void UnRegisterVehicle(const std::string& _VehicleID);
  SyncVehicleHP* GetVehicleHP(const std::string& _vehicleID);

  // SyncPlayerName of every registered player, in map order; "" for a player whose name has not
  // arrived yet (or whose entity has no networked player).
  std::vector<std::string> GetNamePlayers() override;

  // Empties both maps.
  void Clear();

 private:
  std::map<std::string, engine::Ref<SyncPlayerHP>> players_;
  std::map<std::string, engine::Ref<SyncVehicleHP>> vehicles_;
};

}  // namespace game
