#pragma once
// NetSystem: the networking library inside one World (one game process): its server side, its
// client side, the table of networked entities and the frame hooks that drive them.
//
// Frame: FrameStart receives for the server, then the client (events, spawns, state, commands
// and remote calls run then, before components update) and sends nothing; FrameEnd writes the
// deltas that are due and hands everything queued, acknowledgements included, to the sockets.
//
// Server side:
// - StartServer listens; with an online scene set, the scene is loaded and every connection is
//   told to load it once it is up. Without one, connections are told to stay where they are.
// - A connection that reports ready receives every entity in its initial form, then
//   "spawn finished"; from then on it receives spawns, destroys, deltas and remote calls.
// - Spawn assigns the next network id, announces the entity on the server and shows it to every
//   ready connection. Destroy removes it everywhere; an entity destroyed by other means (a
//   timed World::Destroy, a scene unload) is removed everywhere too.
// - AddPlayerForConnection spawns a connection's one player entity (a second is refused);
//   DestroyPlayersForConnection removes its player and every entity it has authority over.
// - Commands are run only for the connection that owns the entity; any other is dropped with a
//   warning.
// Client side:
// - StartClient connects over UDP; StartLocalClient links the host's own client to this
//   process's server (the entities are then shared, not copied).
// - Spawns build entities only from templates registered as spawnable.
// The callbacks of the network manager (network_manager.h) decide what a connect, a ready or
// a player request does; without a manager the defaults below run.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/math/math.h"
#include "engine/net/connection_config.h"
#include "engine/net/link_conditions.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace engine::net {

class NetworkBehaviour;
class NetworkIdentity;
class NetworkManager;

class NetSystem : public System {
 public:
  explicit NetSystem(World& world);
  ~NetSystem() override;
  // The world's NetSystem, added on first use.
  static NetSystem& Of(World& world);

  World& world() const { return *world_; }

  // --- settings ---
  void RegisterSpawnable(const std::string& templatePath);
  bool IsSpawnable(const std::string& templatePath) const { return spawnable_.count(templatePath) != 0; }
  std::string onlineScene;     // loaded when the server starts; clients are told to load it
  std::string playerTemplate;  // what the default add-player spawns
  Vec3 playerSpawnPosition{0.0f};
  bool autoCreatePlayer = true;  // a client asks for its player once ready
  void SetManager(NetworkManager* manager) { manager_ = manager; }

  // --- server side ---
  bool StartServer(uint16_t port, const ConnectionConfig& config, const std::string& bindAddress = "0.0.0.0");
  // A server without a socket, for a host whose only player is its own local client.
  bool StartServerLocal(const ConnectionConfig& config);
  void StopServer();
  bool ServerActive() const { return server_.IsListening(); }
  bool LocalClientActive() const { return localClient_ && ServerActive(); }
  NetServer& server() { return server_; }

  uint32_t Spawn(GameObject* object) { return SpawnInternal(object, -1, false); }
  uint32_t SpawnWithClientAuthority(GameObject* object, int connectionId);
  // Builds the template (remembering its path) and spawns it.
  GameObject* SpawnTemplate(const std::string& path, const Vec3& position, const Quat& rotation,
                            int ownerConnection = -1);
  bool AddPlayerForConnection(int connectionId, GameObject* player);
  void Destroy(GameObject* object);
  void DestroyPlayersForConnection(int connectionId);
  bool AssignClientAuthority(GameObject* object, int connectionId);
  bool RemoveClientAuthority(GameObject* object);
  // The connection's player entity on the server, or null.
  GameObject* PlayerOf(int connectionId) const;
  bool IsReady(int connectionId) const;
  // Shows every entity to a connection and marks it ready (the default ready handling).
  void SetClientReady(int connectionId);
  // Tells a connection which scene to load (the default connect handling).
  void SendSceneTo(int connectionId);

  // --- client side ---
  bool StartClient(const std::string& host, uint16_t port, const ConnectionConfig& config);
  bool StartLocalClient();
  void StopClient();
  // A client exists in this process (connecting or connected).
  bool ClientActive() const { return clientStarted_; }
  bool ClientConnected() const { return client_.IsConnected(); }
  bool ClientReady() const { return clientReady_; }
  bool ClientSpawnFinished() const { return spawnFinished_; }
  NetClient& client() { return client_; }
  void SendReady();
  void SendAddPlayer();

  // --- lookups ---
  // The entity with this id: the server's when this process runs one, else the client's.
  GameObject* FindEntity(uint32_t netId) const;
  std::vector<uint32_t> ServerEntityIds() const;
  std::vector<uint32_t> ClientEntityIds() const;

  // --- used by NetworkBehaviour ---
  void SendCommand(NetworkBehaviour& from, uint32_t id, const NetWriter& args);
  void SendRpc(NetworkBehaviour& from, uint32_t id, const NetWriter& args);

  // --- test options ---
  void SetLinkConditions(const LinkConditions& conditions, MsClock clock = {});

  // --- System ---
  void FrameStart(World&) override;
  void FrameEnd(World&) override;
  void ObjectDestroyed(World&, GameObject* object) override;

  // Defaults the manager's callbacks fall back on.
  void DefaultServerConnect(int connectionId) { SendSceneTo(connectionId); }
  void DefaultServerDisconnect(int connectionId) { DestroyPlayersForConnection(connectionId); }
  void DefaultServerReady(int connectionId) { SetClientReady(connectionId); }
  void DefaultServerAddPlayer(int connectionId);
  void DefaultClientSceneReady();
  void DefaultClientDisconnect() { StopClient(); }

 private:
  struct ConnState {
    bool ready = false;
    bool toldScene = false;
    uint32_t player = 0;
    std::set<uint32_t> owned;
  };

  void RegisterServerHandlers();
  void RegisterClientHandlers();
  uint32_t SpawnInternal(GameObject* object, int owner, bool isPlayer);
  void SendSpawn(int connectionId, NetworkIdentity& id);
  void SendToReady(uint16_t type, const NetWriter& body, int channel, bool includeLocal);
  void ForgetServerEntity(uint32_t netId, bool broadcast);
  void SendStates();
  void OnSceneLoaded(int index);
  void ClearClientEntities();

  void ServerOnConnect(int conn);
  void ServerOnDisconnect(int conn);
  void ServerOnReady(int conn);
  void ServerOnAddPlayer(NetMessage& m);
  void ServerOnCommand(NetMessage& m);
  void ClientOnConnect();
  void ClientOnDisconnect();
  void ClientOnScene(NetMessage& m);
  void ClientOnSpawn(NetMessage& m);
  void ClientOnDestroy(NetMessage& m);
  void ClientOnState(NetMessage& m);
  void ClientOnOwner(NetMessage& m);
  void ClientOnRpc(NetMessage& m);

  World* world_;
  NetworkManager* manager_ = nullptr;
  std::set<std::string> spawnable_;
  int sceneListener_ = 0;

  NetServer server_;
  bool serverSceneReady_ = false;
  uint32_t nextNetId_ = 1;
  std::map<uint32_t, Ref<NetworkIdentity>> serverEntities_;
  std::map<int, ConnState> conns_;

  NetClient client_;
  bool clientStarted_ = false;
  bool localClient_ = false;
  bool clientReady_ = false;
  bool spawnFinished_ = false;
  std::string pendingClientScene_;
  std::map<uint32_t, Ref<NetworkIdentity>> clientEntities_;

  LinkConditions conditions_;
  MsClock conditionsClock_;
};

}  // namespace engine::net
