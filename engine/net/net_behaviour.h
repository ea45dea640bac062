#pragma once
// NetworkBehaviour: a component of a networked entity whose state the library carries.
//
// Contract:
// - Synchronised variables are SyncVar<T> members; each takes the next dirty bit (1, 2, 4, ...)
//   in declaration order. Setting one to a new value marks its bit.
// - The library calls OnSerialize on the server: initialState true for the form a client gets
//   when it first sees the entity, false for a delta. The default writes every variable in order
//   (initial) or the packed dirty mask then the variables whose bits are set (delta), and reports
//   whether anything changed. OnDeserialize is its mirror on clients: the initial form assigns
//   without notifications; in a delta a variable with a hook calls the hook instead of assigning.
//   Override both to write a form of your own.
// - A delta goes out at most every syncInterval seconds (0.1 s unless set) on syncChannel.
// - Commands and remote calls are registered by identifier (remote_calls.h) and sent with
//   CallCommand / CallRpc, which apply the library's sending rules: a command where no client
//   runs is refused with the error "Command function <name> called on server."; on the server's
//   own process it runs at once without a message; elsewhere only the owner may send it. A
//   remote call where no server runs is refused with "RPC Function <name> called on client.".
// - Announcements: OnStartServer when the server spawns the entity, OnStartClient when a client
//   sees it (both on a host), OnStartLocalPlayer on the owner's player, OnStartAuthority /
//   OnStopAuthority when this process gains or loses authority, OnNetworkDestroy before the
//   library removes it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "engine/net/wire_values.h"

namespace engine::net {

class NetworkIdentity;
class NetSystem;
class SyncVarBase;

class NetworkBehaviour : public Component {
 public:
  NetworkBehaviour() = default;

  // --- roles ---
  bool isServer() const;
  bool isClient() const;
  bool isLocalPlayer() const;
  bool hasAuthority() const;
  uint32_t netId() const;
  // On the server: the connection that owns the entity, or -1.
  int connectionToClient() const;
  NetworkIdentity* identity() const;
  NetSystem* net() const;

  // --- state ---
  float syncInterval = 0.1f;
  int syncChannel = 0;
  uint32_t syncVarDirtyBits() const { return dirtyBits_; }
  void SetDirtyBit(uint32_t bits) { dirtyBits_ |= bits; }
  void ClearAllDirtyBits() { dirtyBits_ = 0; }
  virtual bool OnSerialize(NetWriter& writer, bool initialState);
  virtual void OnDeserialize(NetReader& reader, bool initialState);

  // --- announcements ---
  virtual void OnStartServer() {}
  virtual void OnStartClient() {}
  virtual void OnStartLocalPlayer() {}
  virtual void OnStartAuthority() {}
  virtual void OnStopAuthority() {}
  virtual void OnNetworkDestroy() {}

  // --- commands and remote calls ---
  template <class... A>
  void CallCommand(uint32_t id, const A&... args) {
    NetWriter w;
    (WriteValue(w, args), ...);
    SendCommandBytes(id, w);
  }
  template <class... A>
  void CallRpc(uint32_t id, const A&... args) {
    NetWriter w;
    (WriteValue(w, args), ...);
    SendRpcBytes(id, w);
  }
  void SendCommandBytes(uint32_t id, const NetWriter& args);
  void SendRpcBytes(uint32_t id, const NetWriter& args);

  // Guards for operations that only one side may run: false, with the warning
  // "[Server] function '<fn>' called on client" (or the [Client] mirror), on the wrong side.
  bool RequireServer(std::string_view fn) const;
  bool RequireClient(std::string_view fn) const;

 private:
  friend class SyncVarBase;
  friend class NetSystem;
  template <class T>
  friend class SyncVar;

  uint32_t AddSyncVar(SyncVarBase* v);
  // True while the host's local client should hear a server-side assignment through its hook.
  bool HostHookApplies() const;

  std::vector<SyncVarBase*> syncVars_;
  uint32_t dirtyBits_ = 0;
  double lastSendTime_ = -1e30;
  bool hookGuard_ = false;
  mutable NetworkIdentity* identity_ = nullptr;
};

class SyncVarBase {
 public:
  explicit SyncVarBase(NetworkBehaviour* owner) : owner_(owner), bit_(owner->AddSyncVar(this)) {}
  virtual ~SyncVarBase() = default;
  SyncVarBase(const SyncVarBase&) = delete;
  SyncVarBase& operator=(const SyncVarBase&) = delete;

  uint32_t bit() const { return bit_; }
  virtual void Write(NetWriter& w) const = 0;
  // initial: assign silently; otherwise a hook, when set, replaces the assignment.
  virtual void Read(NetReader& r, bool initial) = 0;

 protected:
  NetworkBehaviour* owner_;
  uint32_t bit_;
};

template <class T>
class SyncVar : public SyncVarBase {
 public:
  using Hook = std::function<void(const T&)>;

  explicit SyncVar(NetworkBehaviour* owner, T initial = T{}, Hook hook = {})
      : SyncVarBase(owner), value_(std::move(initial)), hook_(std::move(hook)) {}

  const T& value() const { return value_; }
  operator const T&() const { return value_; }  // NOLINT: reads like the plain field it replaces
  const T* operator->() const { return &value_; }
  SyncVar& operator=(const T& v) {
    Set(v);
    return *this;
  }
  void SetHook(Hook hook) { hook_ = std::move(hook); }

  // On a host, a hooked variable set on the server first tells its own client (guarded so that
  // the hook may assign the variable without re-entering), then stores and marks the bit.
  void Set(const T& v) {
    if (hook_ && !owner_->hookGuard_ && owner_->HostHookApplies()) {
      owner_->hookGuard_ = true;
      hook_(v);
      owner_->hookGuard_ = false;
    }
    if (!(value_ == v)) {
      owner_->SetDirtyBit(bit_);
      value_ = v;
    }
  }

  void Write(NetWriter& w) const override { WriteValue(w, value_); }
  void Read(NetReader& r, bool initial) override {
    T v = ReadValue<T>(r);
    if (!r.Ok()) return;
    if (!initial && hook_) {
      hook_(v);
    } else {
      value_ = std::move(v);
    }
  }

 private:
  T value_;
  Hook hook_;
};

}  // namespace engine::net
