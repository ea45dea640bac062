// NetSystem's commands and remote calls: the sending rules and the dispatch on arrival.
#include "engine/core/log.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/protocol.h"
#include "engine/net/remote_calls.h"

namespace engine::net {

// Each check logs its own reason and returns, so a message leaves only when a client runs, the id
// is a registered command, and the entity is spawned and is either the local player or under this
// client's authority. info can be null until the second check, which is why the name falls back to
// RemoteCallName.
void NetSystem::SendCommand(NetworkBehaviour& from, uint32_t cmdId, const NetWriter& args) {
  const RemoteCallInfo* info = FindRemoteCall(cmdId);
  std::string name = info ? info->name : RemoteCallName(cmdId);
  if (!ClientActive()) {
    log::Error("Command function " + name + " called on server.");
    return;
  }
  if (!info || !info->isCommand) {
    log::Error("Command " + name + " is not registered; not sent");
    return;
  }
  NetworkIdentity* id = from.identity();
  // On a host the handler has finished by the time SendCommand returns, with no message in
  // between. It still reads the encoded argument bytes, so writer and handler must agree on the
  // layout here too.
  if (from.isServer()) {
    // The server's own process: run it here and now.
    NetReader r(args.Data());
    if (!info->invoke(from, r)) log::Warning("Command " + name + ": arguments do not match the handler");
    return;
  }
  if (!id || id->netId_ == 0 || !id->isClient_) {
    log::Warning("Command " + name + " sent for an entity that is not spawned");
    return;
  }
  if (!id->isLocalPlayer_ && !id->hasAuthority_) {
    log::Warning("Trying to send command " + name + " for object without authority.");
    return;
  }
  NetWriter body;
  proto::EncodeCall(body, cmdId, id->netId_, args.Data());
  client_.Send(msg::Command, body, info->channel);
}

// Mirrors SendCommand for the other direction: it needs a running server, a registered id that is
// not a command, and an entity spawned on the server. The caller learns of a refusal through the
// log alone.
void NetSystem::SendRpc(NetworkBehaviour& from, uint32_t rpcId, const NetWriter& args) {
  const RemoteCallInfo* info = FindRemoteCall(rpcId);
  std::string name = info ? info->name : RemoteCallName(rpcId);
  if (!ServerActive()) {
    log::Error("RPC Function " + name + " called on client.");
    return;
  }
  if (!info || info->isCommand) {
    log::Error("RPC " + name + " is not registered; not sent");
    return;
  }
  NetworkIdentity* id = from.identity();
  if (!id || id->netId_ == 0 || !id->isServer_) {
    log::Warning("RPC " + name + " sent for an entity that is not spawned");
    return;
  }
  NetWriter body;
  proto::EncodeCall(body, rpcId, id->netId_, args.Data());
  SendToReady(msg::Rpc, body, info->channel, true);
}

void NetSystem::ServerOnCommand(NetMessage& m) {
  auto call = proto::DecodeCall(m.reader.Rest());
  if (!call) {
    log::Warning("Malformed command from connection " + std::to_string(m.connectionId) + " dropped");
    return;
  }
  const RemoteCallInfo* info = FindRemoteCall(call->id);
  if (!info || !info->isCommand) {
    log::Warning("Unknown command " + RemoteCallName(call->id) + " from connection " +
                 std::to_string(m.connectionId) + " dropped");
    return;
  }
  // An entry can outlive its object; Get() then gives null, and the command is dropped just as for
  // an id that was never in the map.
  auto it = serverEntities_.find(call->netId);
  NetworkIdentity* id = it == serverEntities_.end() ? nullptr : it->second.Get();
  if (!id) {
    log::Warning("Command " + info->name + " for unknown entity " + std::to_string(call->netId) + " dropped");
    return;
  }
  // Ownership is judged by the connection the message arrived on, not by anything in its body.
  // With owner_ 2, a command for this entity arriving on connection 3 is dropped.
  if (id->owner_ != m.connectionId) {
    log::Warning("Command " + info->name + " for entity " + std::to_string(call->netId) + " from connection " +
                 std::to_string(m.connectionId) + " dropped: the connection does not own it");
    return;
  }
  // The first behaviour that matches takes the call and ends the search, even when its arguments
  // fail to decode. A second match on the same entity is not tried.
  for (NetworkBehaviour* b : id->behaviours()) {
    if (!b) continue;
    if (!info->matches(b)) continue;
    NetReader args(call->args);
    if (!info->invoke(*b, args)) {
      log::Warning("Command " + info->name + " for entity " + std::to_string(call->netId) +
                   " dropped: malformed arguments");
    }
    return;
  }
  log::Warning("Command " + info->name + " for entity " + std::to_string(call->netId) +
               " dropped: no behaviour handles it");
}

// Follows the same path as ServerOnCommand but without an ownership check, since the sender is the
// server. A malformed body, or an entity with no matching behaviour, is dropped without a log
// line. On a host, clientEntities_ holds the server's own objects, so the handler runs on those.
void NetSystem::ClientOnRpc(NetMessage& m) {
  auto call = proto::DecodeCall(m.reader.Rest());
  if (!call) return;
  const RemoteCallInfo* info = FindRemoteCall(call->id);
  if (!info || info->isCommand) {
    log::Warning("Unknown remote call " + RemoteCallName(call->id) + " dropped");
    return;
  }
  if (!clientStarted_) {
    log::Error("RPC " + info->name + " called on server.");
    return;
  }
  auto it = clientEntities_.find(call->netId);
  NetworkIdentity* id = it == clientEntities_.end() ? nullptr : it->second.Get();
  if (!id) {
    log::Warning("Remote call " + info->name + " for unknown entity " + std::to_string(call->netId) + " dropped");
    return;
  }
  for (NetworkBehaviour* b : id->behaviours()) {
    if (!b) continue;
    if (!info->matches(b)) continue;
    NetReader args(call->args);
    if (!info->invoke(*b, args)) log::Warning("Remote call " + info->name + " dropped: malformed arguments");
    return;
  }
}

}  // namespace engine::net
