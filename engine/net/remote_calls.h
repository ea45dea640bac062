#pragma once
// The table of commands (client -> server, message type 5) and remote calls (server -> clients,
// message type 2), keyed by their fixed 32-bit identifiers. One table per process: identifiers
// are part of the protocol, not of a world.
//
//   RegisterCommand<&SyncPlayer::CmdPlayerShot>(0xced45157, "CmdPlayerShot", 0);
//   RegisterRpc<&SyncPlayer::RpcSend>(0x40beed3a, "RpcSend", 0);
//
// The dispatcher reads the handler's arguments in order, each in the encoding of its C++ type
// (wire_values.h), and calls the handler only when the arguments read cleanly and nothing is
// left over; otherwise the call is dropped with a warning. Registering an identifier twice with a
// different handler is refused with an error (two classes must not share an identifier).
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/wire_values.h"

namespace engine::net {

struct RemoteCallInfo {
  uint32_t id = 0;
  std::string name;
  bool isCommand = true;
  int channel = 0;
  bool (*matches)(const NetworkBehaviour*) = nullptr;
  // False when the arguments did not read cleanly (nothing was called).
  bool (*invoke)(NetworkBehaviour&, NetReader&) = nullptr;
  const void* key = nullptr;  // identifies the handler, to tell a repeat from a clash
};

bool RegisterRemoteCall(const RemoteCallInfo& info);
const RemoteCallInfo* FindRemoteCall(uint32_t id);
// "0x%08x" when the identifier is not registered.
std::string RemoteCallName(uint32_t id);

namespace detail {

template <class M>
struct MethodTraits;
template <class C, class... A>
struct MethodTraits<void (C::*)(A...)> {
  using Class = C;
  using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class... A>
struct MethodTraits<void (C::*)(A...) const> : MethodTraits<void (C::*)(A...)> {};

template <class Tuple, size_t... I>
Tuple ReadArgs(NetReader& r, std::index_sequence<I...>) {
  // Braced initialisation evaluates left to right: arguments are read in order.
  return Tuple{ReadValue<std::tuple_element_t<I, Tuple>>(r)...};
}

template <auto Method>
struct Dispatcher {
  using Traits = MethodTraits<decltype(Method)>;
  using C = typename Traits::Class;
  using Args = typename Traits::Args;

  static bool Matches(const NetworkBehaviour* b) { return dynamic_cast<const C*>(b) != nullptr; }
  static bool Invoke(NetworkBehaviour& b, NetReader& r) {
    C* self = dynamic_cast<C*>(&b);
    if (!self) return false;
    Args args = ReadArgs<Args>(r, std::make_index_sequence<std::tuple_size_v<Args>>{});
    if (!r.Ok() || !r.AtEnd()) return false;
    std::apply([self](auto&&... a) { (self->*Method)(a...); }, args);
    return true;
  }
  static inline const char key = 0;
};

}  // namespace detail

template <auto Method>
bool RegisterCommand(uint32_t id, std::string name, int channel = 0) {
  using D = detail::Dispatcher<Method>;
  return RegisterRemoteCall({id, std::move(name), true, channel, &D::Matches, &D::Invoke, &D::key});
}

template <auto Method>
bool RegisterRpc(uint32_t id, std::string name, int channel = 0) {
  using D = detail::Dispatcher<Method>;
  return RegisterRemoteCall({id, std::move(name), false, channel, &D::Matches, &D::Invoke, &D::key});
}

}  // namespace engine::net
