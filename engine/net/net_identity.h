#pragma once
// NetworkIdentity: marks the root object of a networked entity. The server gives it a network
// id, the same on every peer; the library records here what this process is to the entity.
//
// Contract:
// - assetPath is the template the entity is spawned from; clients build their copy from it, so
//   it must be among the templates registered as spawnable on every peer.
// - The behaviours of the entity are its NetworkBehaviour components, this object first, then
//   children depth-first, collected once when the entity is spawned. Their order is the order of
//   their forms on the wire. A behaviour destroyed later leaves a null in its slot, so the
//   indices of the others do not move.
// - Roles are read-only outside the library: isServer (spawned by this process's running server),
//   isClient (seen by this process's client), isLocalPlayer (this client's own player),
//   hasAuthority (this process drives it: the owning client, or the server when no client owns it).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::net {

class NetworkBehaviour;
class NetSystem;

class NetworkIdentity : public Component {
 public:
  std::string assetPath;

  uint32_t netId() const { return netId_; }
  bool isServer() const { return isServer_; }
  bool isClient() const { return isClient_; }
  bool isLocalPlayer() const { return isLocalPlayer_; }
  bool hasAuthority() const { return hasAuthority_; }
  bool isPlayer() const { return isPlayer_; }
  // On the server: the connection that owns the entity (its player, or client authority), or -1.
  int connectionToClient() const { return owner_; }
  NetSystem* system() const { return system_; }

  const std::vector<NetworkBehaviour*>& behaviours();

 private:
  friend class NetSystem;
  uint32_t netId_ = 0;
  bool isServer_ = false;
  bool isClient_ = false;
  bool isLocalPlayer_ = false;
  bool hasAuthority_ = false;
  bool isPlayer_ = false;
  bool clientSpawned_ = false;  // built by this client from a spawn message (not shared with a server)
  int owner_ = -1;
  NetSystem* system_ = nullptr;
  bool collected_ = false;
  std::vector<NetworkBehaviour*> behaviours_;
  std::vector<Ref<NetworkBehaviour>> refs_;
};

}  // namespace engine::net
