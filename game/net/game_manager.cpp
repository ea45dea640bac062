/*
 * Maps network ids to the health components of players and vehicles, so other code can find them
 * by name. Both kinds share the two templates below, which work on references that can go dead
 * while their entry remains. Unregistering erases by id alone, whichever component is stored
 * there.
 */
#include "game/net/game_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_vehicle_hp.h"

namespace game {

namespace {

template <class T>
void Register(std::map<std::string, engine::Ref<T>>& map, const std::string& name, T* component) {
  if (!component) return;
  auto it = map.find(name);
  // A live entry stays (the host's second announcement); a dead one is replaced.
  if (it != map.end() && it->second) return;
  // The object takes the id as its name, which ties the scene object to its map key. A refused
  // second registration leaves the name untouched.
  map[name] = component;
  component->gameObject()->SetName(name);
}

template <class T>
T* Lookup(const std::map<std::string, engine::Ref<T>>& map, const std::string& name) {
  // Uses find rather than indexing, so asking for an unknown id adds no empty entry.
  auto it = map.find(name);
  if (it == map.end()) return nullptr;
  return it->second.Get();
}

}  // namespace

// Construction also publishes this object as the world's roster, through which interface code can
// reach it.
GameManager::GameManager(engine::World& world) { InterfaceLinks::Of(world).roster = this; }

GameManager& GameManager::Of(engine::World& world) { return engine::ServiceOf<GameManager>(world); }

void GameManager::RegiserPlayer(const std::string& _netID, SyncPlayerHP* _playerHP) {
  Register(players(), _netID, _playerHP);
}

void GameManager::UnRegisterPlayer(const std::string& _playerID) { players().erase(_playerID); }

SyncPlayerHP* GameManager::GetPlayerHP(const std::string& _playerID) { return Lookup(players(), _playerID); }

void GameManager::RegiserVehicle(const std::string& _netID, SyncVehicleHP* _SyncVehicleHP) {
  Register(Vehicles(), _netID, _SyncVehicleHP);
}

void GameManager::UnRegisterVehicle(const std::string& _VehicleID) { Vehicles().erase(_VehicleID); }

SyncVehicleHP* GameManager::GetVehicleHP(const std::string& _vehicleID) { return Lookup(Vehicles(), _vehicleID); }

// Returns one name per entry, in the text order of the ids, so "10" comes before "9". An entry
// without a live player gives an empty string instead of being skipped.
std::vector<std::string> GameManager::GetNamePlayers() {
  std::vector<std::string> names;
  for (auto& [id, hp] : players()) {
    SyncPlayer* sp = hp ? hp->gameObject()->GetComponent<SyncPlayer>() : nullptr;
    names.push_back(sp ? sp->SyncPlayerName.value() : std::string());
  }
  return names;
}

// Drops the entries without destroying the objects they refer to.
void GameManager::Clear() {
  players().clear();
  Vehicles().clear();
}

}  // namespace game
