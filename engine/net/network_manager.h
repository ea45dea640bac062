#pragma once
// NetworkManager: the base a game extends to decide how a networked game starts and ends.
// Lives on an object that survives scene loads (it marks its own object so in Awake).
//
// Starting:
//   StartServer(config, limit)  listen on networkPort with at most `limit` connections
//   StartHost(config, limit)    a server plus this process's own local client (the limit
//                               counts that client: a host with limit 1 admits nobody else)
//   StartClient(config)         connect to networkAddress:networkPort
// Each start loads onlineScene (the server loads it itself; a client loads it when told).
// StopServer / StopClient / StopHost end them; the spawned entities go with them.
//
// Callbacks, all on the main thread, each with a default that the override may call:
//   OnServerConnect(conn)     a connection was accepted; default: tell it the online scene
//   OnServerDisconnect(conn)  a connection closed or was lost; default: destroy its player
//                             and every entity it had authority over, on every peer
//   OnServerReady(conn)       it has loaded the scene; default: show it every entity
//   OnServerAddPlayer(conn)   it asks for its player; default: spawn playerPrefab for it
//   OnClientConnect()         this client was accepted (nothing by default)
//   OnClientSceneChanged()    the online scene has loaded here; default: ready, ask for a player
//   OnClientDisconnect()      this client lost its server; default: StopClient
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/net/connection_config.h"

namespace engine::net {

class NetClient;
class NetSystem;

class NetworkManager : public Component {
 public:
  std::string networkAddress = "127.0.0.1";
  int networkPort = 7777;
  std::string serverBindAddress = "0.0.0.0";
  int maxConnections = 4;  // the manager's own setting; the start calls take the transport's limit
  std::string onlineScene;
  std::string playerPrefab;
  Vec3 playerSpawnPosition{0.0f};
  std::vector<std::string> spawnPrefabs;
  bool autoCreatePlayer = true;

  bool StartServer(const ConnectionConfig& config, int connectionLimit);
  bool StartHost(const ConnectionConfig& config, int connectionLimit);
  bool StartClient(const ConnectionConfig& config);
  void StopServer();
  void StopClient();
  void StopHost();
  bool isNetworkActive() const;
  // This process's client while one runs, else null.
  NetClient* client() const;
  NetSystem& net() const;

  virtual void OnServerConnect(int connectionId);
  virtual void OnServerDisconnect(int connectionId);
  virtual void OnServerReady(int connectionId);
  virtual void OnServerAddPlayer(int connectionId);
  virtual void OnClientConnect() {}
  virtual void OnClientSceneChanged();
  virtual void OnClientDisconnect();
  virtual void OnStartServer() {}
  virtual void OnStartClient() {}
  virtual void OnStopServer() {}
  virtual void OnStopClient() {}

  void Awake() override;
  void OnDestroy() override;

 private:
  void ApplySettings();
};

}  // namespace engine::net
