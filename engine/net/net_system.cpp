/*
 * Runs the server half of a networked World: spawns entities, tracks which connection owns what,
 * and replicates state. Incoming messages are dispatched from FrameStart into the ServerOn...
 * handlers, which pass the decision to the manager if one is set and to the Default... methods if
 * not. serverEntities_ (by network id) and conns_ (by connection id) are the shared tables, and
 * ForgetServerEntity keeps the two in step when an entity goes. A connection moves from connect to
 * scene, ready and add player. Until it is ready it gets no spawns or deltas; SetClientReady then
 * sends it every live entity in full.
 */
#include "engine/net/net_system.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/network_manager.h"
#include "engine/net/protocol.h"
#include "engine/net/remote_calls.h"

namespace engine::net {

// The listener and the handlers capture this, so the object must stay at one address for as long
// as they are registered.
NetSystem::NetSystem(World& world) : world_(&world) {
  sceneListener_ = world.AddSceneLoadedListener([this](int index) { OnSceneLoaded(index); });
  RegisterServerHandlers();
  RegisterClientHandlers();
}

// Systems die with their World, after its scene listeners: nothing of the World is touched here.
NetSystem::~NetSystem() {
  client_.Disconnect();
  server_.Shutdown();
}

// Adds the system when the World has none, so repeated calls give the same instance.
NetSystem& NetSystem::Of(World& world) {
  if (NetSystem* s = world.GetSystem<NetSystem>()) return *s;
  return *world.AddSystem(std::make_unique<NetSystem>(world));
}

void NetSystem::RegisterSpawnable(const std::string& templatePath) { spawnable_.insert(templatePath); }

// ---------------------------------------------------------------------------------------------
// Frame

// Receiving sends nothing: acknowledgements, replies, remote calls and state of this frame leave
// together at FrameEnd, one datagram per peer where the channels allow.
void NetSystem::FrameStart(World&) {
  server_.Receive();
  if (clientStarted_) client_.Receive();
}

// Deltas are written before the flush so that they leave in this frame's datagrams instead of
// waiting for the next one.
void NetSystem::FrameEnd(World&) {
  if (ServerActive()) {
    SendStates();
    server_.Flush();
  }
  if (clientStarted_) client_.Flush();
}

// Polls every behaviour once a frame and sends those that are dirty and whose syncInterval has
// passed. With an interval of 0.2 and a last send at 1.00, a frame at 1.18 gives 0.1801 and waits,
// while one at 1.20 sends. Changes made while waiting go out together in one delta.
void NetSystem::SendStates() {
  double now = world_->time().time;
  NetWriter delta, body;
  for (auto& [netId, ref] : serverEntities_) {
    NetworkIdentity* id = ref.Get();
    if (!id) continue;
    const auto& bs = id->behaviours();
    for (size_t i = 0; i < bs.size(); ++i) {
      NetworkBehaviour* b = bs[i];
      // The tolerance keeps a 0.2 s interval at ten 0.02 s frames despite float rounding.
      if (!b || b->syncVarDirtyBits() == 0 || now - b->lastSendTime_ + 1e-4 < b->syncInterval) continue;
      delta.Clear();
      // The dirty bits are cleared and the send time is moved on even when OnSerialize reports
      // nothing to send, so such a behaviour waits a full interval again.
      bool changed = b->OnSerialize(delta, false);
      b->ClearAllDirtyBits();
      b->lastSendTime_ = now;
      if (!changed) continue;
      body.Clear();
      // The position in behaviours() identifies the behaviour on the wire. Null slots are skipped
      // but still counted, which keeps the index in line with the forms SendSpawn writes.
      proto::EncodeState(body, netId, static_cast<uint32_t>(i), delta.Data());
      // The host's own client shares the server's objects: it needs no copy of the state.
      SendToReady(msg::State, body, b->syncChannel, false);
    }
  }
}

// Connections that are not ready are skipped without loss: SetClientReady later sends them the
// entities as they are by then. includeLocal decides whether the host's own client gets the
// message too.
void NetSystem::SendToReady(uint16_t type, const NetWriter& body, int channel, bool includeLocal) {
  for (auto& [conn, st] : conns_) {
    if (!st.ready) continue;
    if (conn == kLocalConnectionId && !includeLocal) continue;
    server_.Send(conn, type, body, channel);
  }
}

// Catches entities destroyed by any route, such as a timed destroy or a scene unload. After
// Destroy() or StopServer() the server entry is already gone, so the lookup fails and clients are
// not told a second time.
void NetSystem::ObjectDestroyed(World&, GameObject* object) {
  auto* id = object->GetComponent<NetworkIdentity>();
  if (!id) {
    // GetComponent skips components already marked for destruction; look at all of them.
    for (auto& c : object->components()) {
      if ((id = dynamic_cast<NetworkIdentity*>(c.get()))) break;
    }
  }
  // An id of 0 means the object was not spawned, and an entity bound to another NetSystem is not
  // in these tables under its id.
  if (!id || id->netId_ == 0 || id->system_ != this) return;
  uint32_t netId = id->netId_;
  auto it = serverEntities_.find(netId);
  // The Ref may already read as null while its object is being torn down, so a null entry counts
  // as a match. An entry that refers to a different live identity is left alone.
  if (it != serverEntities_.end() && (it->second.Get() == id || !it->second)) ForgetServerEntity(netId, true);
  auto ct = clientEntities_.find(netId);
  if (ct != clientEntities_.end()) clientEntities_.erase(ct);
}

void NetSystem::OnSceneLoaded(int index) {
  // serverSceneReady_ limits this to the first load after a start. Connections accepted while the
  // scene was loading were held back by SendSceneTo and are told now; toldScene prevents a second
  // message.
  if (ServerActive() && !serverSceneReady_ && !onlineScene.empty() && index == world_->SceneIndex(onlineScene)) {
    serverSceneReady_ = true;
    for (auto& [conn, st] : conns_) {
      if (!st.toldScene) SendSceneTo(conn);
    }
  }
  if (clientStarted_ && !pendingClientScene_.empty() && index == world_->SceneIndex(pendingClientScene_)) {
    // Cleared before the callback, so that a new pending scene set from inside it is not wiped
    // afterwards.
    pendingClientScene_.clear();
    if (manager_) {
      manager_->OnClientSceneChanged();
    } else {
      DefaultClientSceneReady();
    }
  }
}

// The conditions are kept as well as applied, because StartServer applies them again after
// Listen().
void NetSystem::SetLinkConditions(const LinkConditions& conditions, MsClock clock) {
  conditions_ = conditions;
  conditionsClock_ = clock;
  server_.SetLinkConditions(conditions, clock);
  client_.SetLinkConditions(conditions, clock);
}

// On a host the server's table wins. An entry whose object is gone falls through to the client's
// table, and null is returned if neither has a live one.
GameObject* NetSystem::FindEntity(uint32_t netId) const {
  auto it = serverEntities_.find(netId);
  if (it != serverEntities_.end() && it->second) return it->second->gameObject();
  auto ct = clientEntities_.find(netId);
  if (ct != clientEntities_.end() && ct->second) return ct->second->gameObject();
  return nullptr;
}

// Ascending, since the table is ordered by id. Entries are listed without checking that their
// object is still alive.
std::vector<uint32_t> NetSystem::ServerEntityIds() const {
  std::vector<uint32_t> ids;
  for (auto& [id, ref] : serverEntities_) ids.push_back(id);
  return ids;
}

std::vector<uint32_t> NetSystem::ClientEntityIds() const {
  std::vector<uint32_t> ids;
  for (auto& [id, ref] : clientEntities_) ids.push_back(id);
  return ids;
}

// ---------------------------------------------------------------------------------------------
// Server side

bool NetSystem::StartServer(uint16_t port, const ConnectionConfig& config, const std::string& bindAddress) {
  if (ServerActive()) {
    log::Error("Server already started");
    return false;
  }
  if (!server_.Listen(port, config, bindAddress)) return false;
  server_.SetLinkConditions(conditions_, conditionsClock_);
  // Set before LoadScene so that OnSceneLoaded finds the flag false and releases the waiting
  // connections. Without an online scene there is nothing to wait for and connections are told at
  // once.
  serverSceneReady_ = onlineScene.empty();
  if (!onlineScene.empty() && !world_->LoadScene(onlineScene)) {
    log::Error("Online scene \"" + onlineScene + "\" is not registered");
    // No load will finish in this case, so the flag is raised here; otherwise SendSceneTo would
    // hold every connection back for good. The server keeps running and the call still succeeds.
    serverSceneReady_ = true;
  }
  return true;
}

bool NetSystem::StartServerLocal(const ConnectionConfig& config) {
  if (ServerActive()) return false;
  if (!server_.StartLocal(config)) return false;
  serverSceneReady_ = onlineScene.empty();
  if (!onlineScene.empty() && !world_->LoadScene(onlineScene)) serverSceneReady_ = true;
  return true;
}

// Works on a copy with the table already emptied: callbacks and ObjectDestroyed then find no
// entry, so no destroy message is sent per entity. Shutdown() delivers no disconnect events, which
// is why conns_ is cleared by hand. nextNetId_ is not reset, so a restarted server goes on
// counting.
void NetSystem::StopServer() {
  if (!ServerActive()) return;
  auto entities = serverEntities_;
  serverEntities_.clear();
  for (auto& [netId, ref] : entities) {
    NetworkIdentity* id = ref.Get();
    if (!id) continue;
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnNetworkDestroy();
    id->isServer_ = false;
    world_->Destroy(id->gameObject());
  }
  conns_.clear();
  server_.Shutdown();
  serverSceneReady_ = false;
}

// The connection is checked here because SpawnInternal indexes conns_ with the owner, which would
// create an entry for an unknown one.
uint32_t NetSystem::SpawnWithClientAuthority(GameObject* object, int connectionId) {
  if (!conns_.count(connectionId)) {
    log::Error("Spawn with client authority for connection " + std::to_string(connectionId) +
               " failed: no such connection");
    return 0;
  }
  return SpawnInternal(object, connectionId, false);
}

GameObject* NetSystem::SpawnTemplate(const std::string& path, const Vec3& position, const Quat& rotation,
                                     int ownerConnection) {
  if (!ServerActive()) {
    log::Warning("SpawnObject for " + path + ", NetworkServer is not active. Cannot spawn objects without an active server.");
    return nullptr;
  }
  GameObject* obj = world_->Instantiate(path, position, rotation);
  if (!obj) return nullptr;
  // Must come before the spawn: SpawnInternal refuses an identity without a template path.
  if (auto* id = obj->GetComponent<NetworkIdentity>()) id->assetPath = path;
  // Connection 0 is the host's own client and a valid owner, so a negative value is what stands
  // for "no owner".
  uint32_t netId = ownerConnection >= 0 ? SpawnWithClientAuthority(obj, ownerConnection) : Spawn(obj);
  if (netId == 0) {
    world_->Destroy(obj);
    return nullptr;
  }
  return obj;
}

// Common path of all spawns; returns the new id, or 0 when refused, in which case the object is
// left to the caller. The entity is entered in the tables first, then announced on the server,
// then sent to clients, so values set in OnStartServer are part of the initial form.
uint32_t NetSystem::SpawnInternal(GameObject* object, int owner, bool isPlayer) {
  if (!object) return 0;
  if (!ServerActive()) {
    log::Warning("SpawnObject for " + object->name() + ", NetworkServer is not active. Cannot spawn objects without an active server.");
    return 0;
  }
  auto* id = object->GetComponent<NetworkIdentity>();
  if (!id) {
    log::Error("SpawnObject " + object->name() + " has no NetworkIdentity. Please add a NetworkIdentity to it");
    return 0;
  }
  if (id->netId_ != 0) {
    log::Warning("Object " + object->name() + " is already spawned as " + std::to_string(id->netId_));
    return 0;
  }
  if (id->assetPath.empty()) {
    log::Error("SpawnObject " + object->name() + " has no template path: clients could not build it");
    return 0;
  }
  uint32_t netId = nextNetId_++;
  id->netId_ = netId;
  id->system_ = this;
  id->isServer_ = true;
  id->isPlayer_ = isPlayer;
  id->owner_ = owner;
  // The server side holds authority when there is no owner or the owner is the host's client:
  // owner -1 or 0 gives true, owner 3 gives false.
  id->hasAuthority_ = owner < 0 || owner == kLocalConnectionId;
  serverEntities_[netId] = id;
  if (owner >= 0) conns_[owner].owned.insert(netId);
  if (isPlayer) conns_[owner].player = netId;
  // OnStartServer may destroy the object. The Ref turns null then, which ends the loop before the
  // identity is touched again and skips sending the spawn.
  Ref<NetworkIdentity> keep(id);
  for (NetworkBehaviour* b : id->behaviours()) {
    if (!b) continue;
    b->identity_ = id;
    b->OnStartServer();
    if (!keep) return netId;  // destroyed by its own announcement
  }
  for (auto& [conn, st] : conns_) {
    if (st.ready) SendSpawn(conn, *id);
  }
  return netId;
}

// Builds the message per connection because the flags depend on the receiver. For a player owned
// by connection 2, connection 2 gets both flags true and connection 3 gets both false.
void NetSystem::SendSpawn(int connectionId, NetworkIdentity& id) {
  proto::Spawn h;
  h.netId = id.netId_;
  h.templatePath = id.assetPath;
  h.position = id.transform().position();
  h.rotation = id.transform().rotation();
  h.hasAuthority = id.owner_ == connectionId;
  h.isLocalPlayer = id.isPlayer_ && id.owner_ == connectionId;
  std::vector<NetWriter> forms;
  // The host's own client shares the object: it needs no initial form.
  if (connectionId != kLocalConnectionId) {
    const auto& bs = id.behaviours();
    forms.resize(bs.size());
    for (size_t i = 0; i < bs.size(); ++i) {
      if (bs[i]) bs[i]->OnSerialize(forms[i], true);  // a removed behaviour leaves an empty form
    }
  }
  NetWriter body;
  proto::EncodeSpawn(body, h, forms);
  server_.Send(connectionId, msg::Spawn, body, 0);
}

// A connection holds one player at a time; ForgetServerEntity resets the field to 0, after which a
// new one can be added. On false the object still belongs to the caller, who has to destroy it if
// it is unwanted.
bool NetSystem::AddPlayerForConnection(int connectionId, GameObject* player) {
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) {
    log::Error("AddPlayer for connection " + std::to_string(connectionId) + " failed: no such connection");
    return false;
  }
  if (it->second.player != 0) {
    log::Warning("AddPlayer: connection " + std::to_string(connectionId) + " already has a player");
    return false;
  }
  return SpawnInternal(player, connectionId, true) != 0;
}

void NetSystem::Destroy(GameObject* object) {
  if (!object) return;
  auto* id = object->GetComponent<NetworkIdentity>();
  if (!ServerActive() || !id || !id->isServer_ || id->netId_ == 0) {
    log::Warning("NetworkServer.Destroy: " + object->name() + " is not a spawned entity of a running server");
    return;
  }
  // Comes before World::Destroy so that behaviours get OnNetworkDestroy while the object is
  // intact, and so that ObjectDestroyed later finds no entry to announce.
  ForgetServerEntity(id->netId_, true);
  world_->Destroy(object);
}

// Removes an entity from the table and from each connection's owned set and player field, then
// tells the clients. The entry is erased before the callbacks run, so a nested call for the same
// id returns at once. A dead reference still gets the cleanup and the broadcast.
void NetSystem::ForgetServerEntity(uint32_t netId, bool broadcast) {
  auto it = serverEntities_.find(netId);
  if (it == serverEntities_.end()) return;
  NetworkIdentity* id = it->second.Get();
  serverEntities_.erase(it);
  for (auto& [conn, st] : conns_) {
    st.owned.erase(netId);
    if (st.player == netId) st.player = 0;
  }
  if (id) {
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnNetworkDestroy();
    id->isServer_ = false;
  }
  if (broadcast) {
    NetWriter body;
    proto::Encode(body, proto::Destroy{netId});
    SendToReady(msg::Destroy, body, 0, true);
  }
}

void NetSystem::DestroyPlayersForConnection(int connectionId) {
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) return;
  // A copy is needed: each Destroy below erases from the connection's owned set, which would
  // invalidate the iteration. The player is normally in that set already, and inserting it twice
  // has no effect.
  std::set<uint32_t> ids = it->second.owned;
  if (it->second.player) ids.insert(it->second.player);
  for (uint32_t netId : ids) {
    GameObject* obj = FindEntity(netId);
    if (obj) {
      Destroy(obj);
    } else {
      ForgetServerEntity(netId, true);
    }
  }
}

// Fails if another connection owns the entity; naming the current owner again is accepted and
// repeats the message.
bool NetSystem::AssignClientAuthority(GameObject* object, int connectionId) {
  auto* id = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  if (!id || !id->isServer_ || !conns_.count(connectionId)) return false;
  if (id->owner_ >= 0 && id->owner_ != connectionId) {
    log::Warning("AssignClientAuthority for " + object->name() + " already has an owner. Use RemoveClientAuthority() first");
    return false;
  }
  id->owner_ = connectionId;
  conns_[connectionId].owned.insert(id->netId_);
  // A remote owner takes authority away from the server, whereas the host's own client shares it.
  // Testing hasAuthority_ makes OnStopAuthority run just on the actual change.
  if (connectionId != kLocalConnectionId && id->hasAuthority_) {
    id->hasAuthority_ = false;
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnStopAuthority();
  }
  NetWriter body;
  proto::Encode(body, proto::Owner{id->netId_, true});
  // A connection that is not ready needs no message, since its later spawn carries the authority
  // flag.
  if (conns_[connectionId].ready) server_.Send(connectionId, msg::Owner, body, 0);
  return true;
}

bool NetSystem::RemoveClientAuthority(GameObject* object) {
  auto* id = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  if (!id || !id->isServer_ || id->owner_ < 0) return false;
  if (id->isPlayer_) {
    log::Warning("RemoveClientAuthority cannot remove authority for a player object");
    return false;
  }
  int conn = id->owner_;
  id->owner_ = -1;
  conns_[conn].owned.erase(id->netId_);
  NetWriter body;
  proto::Encode(body, proto::Owner{id->netId_, false});
  if (conns_[conn].ready) server_.Send(conn, msg::Owner, body, 0);
  // False here means a remote client held authority. If the host's client was the owner, the
  // server had it all along and no callback is due.
  if (!id->hasAuthority_) {
    id->hasAuthority_ = true;
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnStartAuthority();
  }
  return true;
}

GameObject* NetSystem::PlayerOf(int connectionId) const {
  auto it = conns_.find(connectionId);
  if (it == conns_.end() || it->second.player == 0) return nullptr;
  auto e = serverEntities_.find(it->second.player);
  return (e != serverEntities_.end() && e->second) ? e->second->gameObject() : nullptr;
}

bool NetSystem::IsReady(int connectionId) const {
  auto it = conns_.find(connectionId);
  return it != conns_.end() && it->second.ready;
}

// Sends all live entities in ascending id order and then the end marker, all on channel 0. A
// repeated call does nothing, so the entities are not sent twice.
void NetSystem::SetClientReady(int connectionId) {
  auto it = conns_.find(connectionId);
  if (it == conns_.end() || it->second.ready) return;
  it->second.ready = true;
  for (auto& [netId, ref] : serverEntities_) {
    if (ref) SendSpawn(connectionId, *ref);
  }
  server_.Send(connectionId, msg::SpawnFinished, NetWriter(), 0);
}

void NetSystem::SendSceneTo(int connectionId) {
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) return;
  if (!serverSceneReady_) return;  // sent to everyone once the scene is up
  it->second.toldScene = true;
  NetWriter body;
  proto::Encode(body, proto::SceneChange{onlineScene});
  server_.Send(connectionId, msg::SceneChange, body, 0);
}

void NetSystem::DefaultServerAddPlayer(int connectionId) {
  if (playerTemplate.empty()) {
    log::Warning("AddPlayer from connection " + std::to_string(connectionId) + " ignored: no player template");
    return;
  }
  GameObject* obj = world_->Instantiate(playerTemplate, playerSpawnPosition);
  if (!obj) return;
  if (auto* id = obj->GetComponent<NetworkIdentity>()) id->assetPath = playerTemplate;
  // The call may refuse the object, for example when the connection already has a player; the
  // fresh instance would then stay in the World unspawned.
  if (!AddPlayerForConnection(connectionId, obj)) world_->Destroy(obj);
}

void NetSystem::RegisterServerHandlers() {
  server_.RegisterHandler(msg::Connected, [this](NetMessage& m) { ServerOnConnect(m.connectionId); });
  server_.RegisterHandler(msg::Disconnected, [this](NetMessage& m) { ServerOnDisconnect(m.connectionId); });
  server_.RegisterHandler(msg::Ready, [this](NetMessage& m) {
    // A ready message has no body, so one with extra bytes is dropped.
    if (!m.reader.AtEnd()) return;
    ServerOnReady(m.connectionId);
  });
  server_.RegisterHandler(msg::AddPlayer, [this](NetMessage& m) { ServerOnAddPlayer(m); });
  server_.RegisterHandler(msg::Command, [this](NetMessage& m) { ServerOnCommand(m); });
  // Remote calls run on clients. One that arrives here is logged by name and not executed, and one
  // that does not decode is ignored.
  server_.RegisterHandler(msg::Rpc, [](NetMessage& m) {
    auto call = proto::DecodeCall(m.reader.Rest());
    if (call) log::Error("RPC " + RemoteCallName(call->id) + " called on server.");
  });
}

void NetSystem::ServerOnConnect(int conn) {
  // The entry must exist before the callback, because SendSceneTo and the other per-connection
  // methods look it up and give up without it.
  conns_[conn] = ConnState{};
  if (manager_) {
    manager_->OnServerConnect(conn);
  } else {
    DefaultServerConnect(conn);
  }
}

void NetSystem::ServerOnDisconnect(int conn) {
  if (!conns_.count(conn)) return;
  if (manager_) {
    manager_->OnServerDisconnect(conn);
  } else {
    DefaultServerDisconnect(conn);
  }
  // Erased last: the callback still needs the owned set and the player to destroy the connection's
  // entities.
  conns_.erase(conn);
}

// Repeated ready messages are ignored. The flag itself is set in SetClientReady, so a manager's
// OnServerReady has to reach that call for the connection to receive entities.
void NetSystem::ServerOnReady(int conn) {
  if (!conns_.count(conn) || conns_[conn].ready) return;
  if (manager_) {
    manager_->OnServerReady(conn);
  } else {
    DefaultServerReady(conn);
  }
}

void NetSystem::ServerOnAddPlayer(NetMessage& m) {
  auto req = proto::DecodeAddPlayer(m.reader.Rest());
  auto it = conns_.find(m.connectionId);
  if (!req || it == conns_.end()) return;
  if (!it->second.ready) {
    log::Warning("AddPlayer from connection " + std::to_string(m.connectionId) + " before it was ready ignored");
    return;
  }
  if (it->second.player != 0) {
    log::Warning("AddPlayer: connection " + std::to_string(m.connectionId) + " already has a player");
    return;
  }
  // Done before the callback, so the handshake timeout no longer applies even if no player comes
  // of the request, as when no player template is set.
  server_.MarkEstablished(m.connectionId);  // the handshake is complete: ready, then add player
  if (manager_) {
    manager_->OnServerAddPlayer(m.connectionId);
  } else {
    DefaultServerAddPlayer(m.connectionId);
  }
}

}  // namespace engine::net
