/*
 * Turns the manager's public settings into a running server, client or host by copying them into
 * the world's NetSystem and then starting it. The OnStart hooks run after a start has succeeded,
 * and the OnStop hooks run before the stop. Connection events come back from NetSystem through the
 * virtual callbacks, whose defaults mostly hand the work straight back to it.
 */
#include "engine/net/network_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"

namespace engine::net {

NetSystem& NetworkManager::net() const { return NetSystem::Of(world()); }

void NetworkManager::Awake() {
  world().DontDestroyOnLoad(gameObject());
  net().SetManager(this);
}

// Looks the system up directly and accepts null, so the manager can be destroyed in a world that
// has no NetSystem.
void NetworkManager::OnDestroy() {
  if (NetSystem* n = world().GetSystem<NetSystem>()) n->SetManager(nullptr);
}

// Runs at the beginning of each server or client start, so later edits to the fields wait for the
// next start. Clients need the registrations as well: ClientOnSpawn refuses templates that are not
// registered.
void NetworkManager::ApplySettings() {
  NetSystem& n = net();
  n.SetManager(this);
  n.onlineScene = onlineScene;
  n.playerTemplate = playerPrefab;
  n.playerSpawnPosition = playerSpawnPosition;
  n.autoCreatePlayer = autoCreatePlayer;
  if (!playerPrefab.empty()) n.RegisterSpawnable(playerPrefab);
  for (const auto& p : spawnPrefabs) n.RegisterSpawnable(p);
}

bool NetworkManager::StartServer(const ConnectionConfig& config, int connectionLimit) {
  ApplySettings();
  ConnectionConfig c = config;
  c.maxConnections = connectionLimit;
  // Must precede the cast to 16 bits, which would wrap: 70000 would become port 4464.
  if (networkPort < 0 || networkPort > 65535) {
    log::Error("StartServer: port " + std::to_string(networkPort) + " is out of range");
    return false;
  }
  if (!net().StartServer(static_cast<uint16_t>(networkPort), c, serverBindAddress)) return false;
  OnStartServer();
  return true;
}

bool NetworkManager::StartHost(const ConnectionConfig& config, int connectionLimit) {
  if (!StartServer(config, connectionLimit)) return false;
  if (!net().StartLocalClient()) {
    log::Error("StartHost: the local client could not join its own server");
    // OnStartServer has already run by now, so the rollback goes through the manager's StopServer,
    // which gives the matching OnStopServer.
    StopServer();
    return false;
  }
  OnStartClient();
  return true;
}

bool NetworkManager::StartClient(const ConnectionConfig& config) {
  ApplySettings();
  if (networkPort < 0 || networkPort > 65535) {
    log::Error("StartClient: port " + std::to_string(networkPort) + " is out of range");
    return false;
  }
  if (!net().StartClient(networkAddress, static_cast<uint16_t>(networkPort), config)) return false;
  OnStartClient();
  return true;
}

void NetworkManager::StopServer() {
  if (!net().ServerActive()) return;
  OnStopServer();
  net().StopServer();
}

void NetworkManager::StopClient() {
  if (!net().ClientActive()) return;
  OnStopClient();
  net().StopClient();
}

// The client leaves while the server it joined is still running. Each half does nothing when
// inactive, so this also ends a plain server or a plain client.
void NetworkManager::StopHost() {
  StopClient();
  StopServer();
}

bool NetworkManager::isNetworkActive() const { return net().ServerActive() || net().ClientActive(); }

NetClient* NetworkManager::client() const { return net().ClientActive() ? &net().client() : nullptr; }

// An override that does not call its base version takes over the whole step, for instance spawning
// the player in OnServerAddPlayer.
void NetworkManager::OnServerConnect(int connectionId) { net().DefaultServerConnect(connectionId); }
void NetworkManager::OnServerDisconnect(int connectionId) { net().DefaultServerDisconnect(connectionId); }
void NetworkManager::OnServerReady(int connectionId) { net().DefaultServerReady(connectionId); }
void NetworkManager::OnServerAddPlayer(int connectionId) { net().DefaultServerAddPlayer(connectionId); }
void NetworkManager::OnClientSceneChanged() { net().DefaultClientSceneReady(); }
void NetworkManager::OnClientDisconnect() { StopClient(); }

}  // namespace engine::net
