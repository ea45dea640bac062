// The client side of NetSystem: connecting, the online scene, and the entities the server shows.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/network_manager.h"
#include "engine/net/protocol.h"
#include "engine/net/remote_calls.h"

namespace engine::net {

// The state flags change only after Connect succeeds, so a failed attempt leaves clientStarted_
// false and the call can be repeated.
bool NetSystem::StartClient(const std::string& host, uint16_t port, const ConnectionConfig& config) {
  if (clientStarted_) {
    log::Error("Client already started");
    return false;
  }
  client_.SetLinkConditions(conditions_, conditionsClock_);
  if (!client_.Connect(host, port, config)) return false;
  clientStarted_ = true;
  localClient_ = false;
  clientReady_ = false;
  spawnFinished_ = false;
  return true;
}

// Joins the server running in this same process, so that server must be active first; otherwise
// this returns false without logging. Setting localClient_ switches the message handlers below to
// working on the server's own objects instead of creating copies.
bool NetSystem::StartLocalClient() {
  if (clientStarted_ || !ServerActive()) return false;
  if (!client_.ConnectLocal(server_)) return false;
  clientStarted_ = true;
  localClient_ = true;
  clientReady_ = false;
  spawnFinished_ = false;
  return true;
}

// clientStarted_ drops before the entities are cleared, so a StopClient call made from an
// OnNetworkDestroy callback returns at once. Resetting localClient_ early does no harm, because
// ClearClientEntities goes by each entity's clientSpawned_ instead.
void NetSystem::StopClient() {
  if (!clientStarted_) return;
  client_.Disconnect();
  clientStarted_ = false;
  localClient_ = false;
  clientReady_ = false;
  spawnFinished_ = false;
  pendingClientScene_.clear();
  ClearClientEntities();
}

void NetSystem::ClearClientEntities() {
  // The loop walks a copy and the member is emptied first, so callbacks that reach back into
  // clientEntities_ cannot invalidate the iteration, and lookups by netId already find nothing.
  auto entities = clientEntities_;
  clientEntities_.clear();
  for (auto& [netId, ref] : entities) {
    NetworkIdentity* id = ref.Get();
    if (!id) continue;
    id->isClient_ = false;
    id->isLocalPlayer_ = false;
    // Objects this client instantiated are its to destroy. On a host the entity is the server's
    // object, which merely loses its client flags here.
    if (id->clientSpawned_) {
      for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnNetworkDestroy();
      world_->Destroy(id->gameObject());
    }
  }
}

// Does nothing while clientReady_ is set, so repeated calls do not send a second Ready.
void NetSystem::SendReady() {
  if (!client_.IsConnected() || clientReady_) return;
  clientReady_ = true;
  client_.Send(msg::Ready, NetWriter(), 0);
}

// Unlike SendReady this keeps no flag: each call made while connected sends another request.
void NetSystem::SendAddPlayer() {
  if (!client_.IsConnected()) return;
  NetWriter body;
  proto::Encode(body, proto::AddPlayer{0});
  client_.Send(msg::AddPlayer, body, 0);
}

// Ready goes out before the player request, both on channel 0, so the server is told that the
// scene is loaded before it is asked for a player.
void NetSystem::DefaultClientSceneReady() {
  SendReady();
  if (autoCreatePlayer) SendAddPlayer();
}

// The handlers capture this, so the NetSystem must stay alive and in place for as long as client_
// can dispatch to them.
void NetSystem::RegisterClientHandlers() {
  client_.RegisterHandler(msg::Connected, [this](NetMessage&) { ClientOnConnect(); });
  client_.RegisterHandler(msg::Disconnected, [this](NetMessage&) { ClientOnDisconnect(); });
  client_.RegisterHandler(msg::SceneChange, [this](NetMessage& m) { ClientOnScene(m); });
  client_.RegisterHandler(msg::Spawn, [this](NetMessage& m) { ClientOnSpawn(m); });
  client_.RegisterHandler(msg::Destroy, [this](NetMessage& m) { ClientOnDestroy(m); });
  client_.RegisterHandler(msg::State, [this](NetMessage& m) { ClientOnState(m); });
  client_.RegisterHandler(msg::Owner, [this](NetMessage& m) { ClientOnOwner(m); });
  client_.RegisterHandler(msg::SpawnFinished, [this](NetMessage&) { spawnFinished_ = true; });
  client_.RegisterHandler(msg::Rpc, [this](NetMessage& m) { ClientOnRpc(m); });
  // A client does not execute commands. The body is decoded just far enough to name the call in
  // the error.
  client_.RegisterHandler(msg::Command, [](NetMessage& m) {
    auto call = proto::DecodeCall(m.reader.Rest());
    if (call) log::Error("Command " + RemoteCallName(call->id) + " called on client.");
  });
}

void NetSystem::ClientOnConnect() {
  if (manager_) manager_->OnClientConnect();
}

void NetSystem::ClientOnDisconnect() {
  if (manager_) {
    manager_->OnClientDisconnect();
  } else {
    DefaultClientDisconnect();
  }
}

// Two ways lead on from here: with nothing to load, the ready step runs at once; otherwise the
// named scene is loaded and the ready step is not taken in this call.
void NetSystem::ClientOnScene(NetMessage& m) {
  auto scene = proto::DecodeSceneChange(m.reader.Rest());
  if (!scene) {
    log::Warning("Malformed scene change from the server ignored");
    return;
  }
  const std::string& name = scene->sceneName;
  // No scene, or the host's own client (the server has loaded it in this very world).
  if (name.empty() || localClient_) {
    if (manager_) {
      manager_->OnClientSceneChanged();
    } else {
      DefaultClientSceneReady();
    }
    return;
  }
  // Checked before anything is torn down, so an unknown name leaves the current scene and its
  // entities as they were.
  if (world_->SceneIndex(name) < 0) {
    log::Warning("Server asked for unknown scene \"" + name + "\"");
    return;
  }
  // Old entries must go before the new scene's spawns arrive: ClientOnSpawn refuses a netId that
  // is still in the map.
  ClearClientEntities();
  pendingClientScene_ = name;
  world_->LoadScene(name);
}

void NetSystem::ClientOnSpawn(NetMessage& m) {
  auto s = proto::DecodeSpawn(m.reader.Rest());
  if (!s) {
    log::Warning("Malformed spawn message dropped");
    return;
  }
  NetworkIdentity* id = nullptr;
  if (localClient_) {
    // The host's own client: the entity is the server's object itself.
    auto it = serverEntities_.find(s->netId);
    id = it == serverEntities_.end() ? nullptr : it->second.Get();
    if (!id) return;  // already gone again
    // The client flag is already set, so this spawn was handled before; going on would run the
    // start callbacks a second time.
    if (id->isClient_) return;
  } else {
    if (clientEntities_.count(s->netId)) {
      log::Warning("Spawn of entity " + std::to_string(s->netId) + " that already exists ignored");
      return;
    }
    // The template path comes from the message, so it must be among the templates registered in
    // this process before anything is instantiated.
    if (!IsSpawnable(s->templatePath)) {
      log::Warning("Spawn of entity " + std::to_string(s->netId) + " from unregistered template \"" +
                   s->templatePath + "\" refused");
      return;
    }
    GameObject* obj = world_->Instantiate(s->templatePath, s->position, s->rotation);
    if (!obj) return;
    id = obj->GetComponent<NetworkIdentity>();
    if (!id) {
      log::Warning("Template \"" + s->templatePath + "\" has no NetworkIdentity; spawn refused");
      world_->Destroy(obj);
      return;
    }
    id->assetPath = s->templatePath;
    // Identity fields are filled in before the behaviours deserialize, so OnDeserialize can
    // already rely on the netId and on identity_.
    id->netId_ = s->netId;
    id->system_ = this;
    id->clientSpawned_ = true;
    const auto& bs = id->behaviours();
    if (bs.size() != s->behaviours.size()) {
      log::Warning("Spawn of entity " + std::to_string(s->netId) + ": " + std::to_string(s->behaviours.size()) +
                   " behaviour forms for " + std::to_string(bs.size()) + " behaviours");
    }
    // Forms are matched to behaviours by position, and only the common part is applied. With 3
    // forms for 2 behaviours, the third form is ignored; with 1 form for 2, the second behaviour
    // keeps its template values. A malformed form is logged, but the spawn carries on.
    for (size_t i = 0; i < bs.size() && i < s->behaviours.size(); ++i) {
      if (!bs[i]) continue;
      bs[i]->identity_ = id;
      NetReader r(s->behaviours[i]);
      bs[i]->OnDeserialize(r, true);
      if (!r.Ok() || !r.AtEnd()) {
        log::Warning("Spawn of entity " + std::to_string(s->netId) + ": initial form of behaviour " +
                     std::to_string(i) + " is malformed");
      }
    }
  }
  id->isClient_ = true;
  id->isLocalPlayer_ = s->isLocalPlayer;
  // Worked out before the flag is merged on the next line, since afterwards a fresh gain could not
  // be told from authority held already.
  bool gained = s->hasAuthority && !id->hasAuthority_;
  id->hasAuthority_ = id->hasAuthority_ || s->hasAuthority;
  // The flags and the map entry are in place before any callback runs, so a command sent from
  // OnStartClient passes the spawn and authority checks in SendCommand.
  clientEntities_[s->netId] = id;
  Ref<NetworkIdentity> keep(id);
  for (NetworkBehaviour* b : id->behaviours()) {
    if (!b) continue;
    b->identity_ = id;
    b->OnStartClient();
    // OnStartClient may destroy the entity. keep then turns null, and going on would walk the
    // behaviours of a dead object.
    if (!keep) return;
  }
  if (s->isLocalPlayer) {
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnStartLocalPlayer();
  }
  // On a host the server may have set hasAuthority_ on the shared object already, which makes
  // gained false; the second condition still lets OnStartAuthority run there.
  if (gained || (localClient_ && s->hasAuthority)) {
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnStartAuthority();
  }
}

// The map entry goes first, so OnNetworkDestroy no longer finds the entity by netId. On a host
// only the client flag is cleared, because the object belongs to the server side. An unknown netId
// is ignored.
void NetSystem::ClientOnDestroy(NetMessage& m) {
  auto d = proto::DecodeDestroy(m.reader.Rest());
  if (!d) return;
  auto it = clientEntities_.find(d->netId);
  if (it == clientEntities_.end()) return;
  NetworkIdentity* id = it->second.Get();
  clientEntities_.erase(it);
  if (!id) return;
  id->isClient_ = false;
  if (id->clientSpawned_) {
    for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnNetworkDestroy();
    world_->Destroy(id->gameObject());
  }
}

void NetSystem::ClientOnState(NetMessage& m) {
  // A host's entities are the server's own objects and already hold these values.
  if (localClient_) return;
  auto s = proto::DecodeState(m.reader.Rest());
  if (!s) return;
  auto it = clientEntities_.find(s->netId);
  NetworkIdentity* id = it == clientEntities_.end() ? nullptr : it->second.Get();
  if (!id) {
    log::Warning("State for unknown entity " + std::to_string(s->netId) + " dropped");
    return;
  }
  const auto& bs = id->behaviours();
  // DecodeState caps the index at a general limit; this check holds it to the behaviours this
  // entity really has. Index 2 on an entity with 2 behaviours is refused, and so is an empty slot.
  if (s->behaviourIndex >= bs.size() || !bs[s->behaviourIndex]) {
    log::Warning("State for entity " + std::to_string(s->netId) + " names behaviour " +
                 std::to_string(s->behaviourIndex) + " of " + std::to_string(bs.size()));
    return;
  }
  NetReader r(s->delta);
  bs[s->behaviourIndex]->OnDeserialize(r, false);
  if (!r.Ok() || !r.AtEnd()) {
    log::Warning("State for entity " + std::to_string(s->netId) + " behaviour " +
                 std::to_string(s->behaviourIndex) + " is malformed");
  }
}

void NetSystem::ClientOnOwner(NetMessage& m) {
  auto o = proto::DecodeOwner(m.reader.Rest());
  if (!o) return;
  auto it = clientEntities_.find(o->netId);
  NetworkIdentity* id = it == clientEntities_.end() ? nullptr : it->second.Get();
  if (!id) return;
  if (localClient_) {
    // Shared with the server, which has already set the flags its way.
    if (o->hasAuthority && !id->hasAuthority_) {
      id->hasAuthority_ = true;
      for (NetworkBehaviour* b : id->behaviours()) if (b) b->OnStartAuthority();
    }
    return;
  }
  // A repeated message changes nothing and runs no callback. On a real change the flag is set
  // first, so OnStartAuthority can already send commands.
  if (o->hasAuthority == id->hasAuthority_) return;
  id->hasAuthority_ = o->hasAuthority;
  for (NetworkBehaviour* b : id->behaviours()) {
    if (!b) continue;
    if (o->hasAuthority) {
      b->OnStartAuthority();
    } else {
      b->OnStopAuthority();
    }
  }
}

}  // namespace engine::net
