/*
 * Gives a networked component its roles, its variable synchronisation and its outgoing calls. Role
 * queries go through the entity's NetworkIdentity, and calls go through the NetSystem. Variables
 * register themselves through AddSyncVar, and that registration order is the wire order, so both
 * sides must build the same list for OnDeserialize to match OnSerialize.
 */
#include "engine/net/net_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"

namespace engine::net {

NetworkIdentity* NetworkBehaviour::identity() const {
  // Only a successful lookup is cached; while none is found, each call searches again.
  if (!identity_ && gameObject()) identity_ = gameObject()->GetComponentInParent<NetworkIdentity>();
  return identity_;
}

NetSystem* NetworkBehaviour::net() const {
  if (NetworkIdentity* id = identity(); id && id->system()) return id->system();
  return gameObject() ? world().GetSystem<NetSystem>() : nullptr;
}

bool NetworkBehaviour::isServer() const {
  NetworkIdentity* id = identity();
  NetSystem* n = net();
  return id && id->isServer() && n && n->ServerActive();
}

bool NetworkBehaviour::isClient() const {
  NetworkIdentity* id = identity();
  return id && id->isClient();
}

bool NetworkBehaviour::isLocalPlayer() const {
  NetworkIdentity* id = identity();
  return id && id->isLocalPlayer();
}

bool NetworkBehaviour::hasAuthority() const {
  NetworkIdentity* id = identity();
  return id && id->hasAuthority();
}

uint32_t NetworkBehaviour::netId() const {
  NetworkIdentity* id = identity();
  return id ? id->netId() : 0;
}

int NetworkBehaviour::connectionToClient() const {
  NetworkIdentity* id = identity();
  return id ? id->connectionToClient() : -1;
}

// The position in the list becomes the bit: the third variable has index 2 and gets bit 4. The
// dirty mask is 32 bits wide, hence the limit.
uint32_t NetworkBehaviour::AddSyncVar(SyncVarBase* v) {
  uint32_t index = static_cast<uint32_t>(syncVars_.size());
  if (index >= 32) {
    log::Error("A networked behaviour holds at most 32 synchronised variables");
    return 0;
  }
  syncVars_.push_back(v);
  return 1u << index;
}

bool NetworkBehaviour::HostHookApplies() const {
  NetSystem* n = net();
  return n && n->LocalClientActive() && isServer();
}

bool NetworkBehaviour::OnSerialize(NetWriter& w, bool initialState) {
  if (initialState) {
    for (SyncVarBase* v : syncVars_) v->Write(w);
    return true;
  }
  // Shifting a 32-bit value by 32 is undefined, so a full list takes the constant; three variables
  // give 7. Trimming matters because SetDirtyBit accepts any bits and the receiver rejects unknown
  // ones.
  uint32_t mask = dirtyBits_ & (syncVars_.size() >= 32 ? 0xFFFFFFFFu : ((1u << syncVars_.size()) - 1));
  w.WritePackedUInt32(mask);
  for (SyncVarBase* v : syncVars_) {
    if (mask & v->bit()) v->Write(w);
  }
  return mask != 0;
}

void NetworkBehaviour::OnDeserialize(NetReader& r, bool initialState) {
  if (initialState) {
    for (SyncVarBase* v : syncVars_) v->Read(r, true);
    return;
  }
  uint32_t mask = r.ReadPackedUInt32();
  uint32_t known = syncVars_.size() >= 32 ? 0xFFFFFFFFu : ((1u << syncVars_.size()) - 1);
  // A bit without a variable means the sender's list differs, so the bytes that follow cannot be
  // assigned to variables and the reader is failed.
  if (mask & ~known) {
    r.Fail();
    return;
  }
  for (SyncVarBase* v : syncVars_) {
    // Variables read before a failure keep their new values; the rest are left alone.
    if (!r.Ok()) return;
    if (mask & v->bit()) v->Read(r, false);
  }
}

void NetworkBehaviour::SendCommandBytes(uint32_t id, const NetWriter& args) {
  if (NetSystem* n = net()) {
    n->SendCommand(*this, id, args);
  } else {
    log::Error("Command function " + std::to_string(id) + " called without a network");
  }
}

void NetworkBehaviour::SendRpcBytes(uint32_t id, const NetWriter& args) {
  if (NetSystem* n = net()) {
    n->SendRpc(*this, id, args);
  } else {
    log::Error("RPC Function " + std::to_string(id) + " called without a network");
  }
}

// Unlike isServer(), this asks only whether the server is running, so it also passes for an entity
// whose identity is not marked as server-side.
bool NetworkBehaviour::RequireServer(std::string_view fn) const {
  NetSystem* n = net();
  if (n && n->ServerActive()) return true;
  log::Warning("[Server] function '" + std::string(fn) + "' called on client");
  return false;
}

bool NetworkBehaviour::RequireClient(std::string_view fn) const {
  NetSystem* n = net();
  if (n && n->ClientActive()) return true;
  log::Warning("[Client] function '" + std::string(fn) + "' called on server");
  return false;
}

}  // namespace engine::net
