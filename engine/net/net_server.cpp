/*
 * Routes connection events and messages to the handlers registered by type, over an ENet
 * transport, an in-process link, or both. Pump drives it: local input first, then the transport,
 * whose callbacks feed the OnTransport methods, then drop summaries and handshake deadlines. Both
 * paths meet in Dispatch, which splits a packet and passes its messages to Deliver. peerToId_ maps
 * a transport slot to a connection id and conns_ leads back to the slot, so accepting and closing
 * must update both. Handlers run inside these calls and may disconnect peers or shut the server
 * down, so state is checked again after they return.
 */
#include "engine/net/net_server.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/enet_transport.h"
#include "engine/net/local_link.h"
#include "engine/net/socket_options.h"

namespace engine::net {
namespace {

// Relies on the event types being consecutive, from Connected to Error (32 to 34).
bool IsLocalEvent(uint16_t type) { return type >= msg::Connected && type <= msg::Error; }

// Spare transport slots beyond the limit, so that peers over it can be told "server full"
// instead of hearing nothing at all.
constexpr int kSpareSlots = 4;

}  // namespace

// The switch has no default, so a number cast to the enum that matches no case ends at "unknown".
const char* DescribeReason(DisconnectReason r) {
  switch (r) {
    case DisconnectReason::None: return "closed";
    case DisconnectReason::ServerFull: return "server full";
    case DisconnectReason::BadProtocol: return "protocol mismatch";
    case DisconnectReason::Timeout: return "timed out";
    case DisconnectReason::Shutdown: return "server shut down";
    case DisconnectReason::TooManyFromAddress: return "too many connections from this address";
    case DisconnectReason::NoHandshake: return "no handshake in time";
    case DisconnectReason::Banned: return "banned from this server";
    case DisconnectReason::Kicked: return "removed by the server's operator";
  }
  return "unknown";
}

NetServer::NetServer() : transport_(std::make_unique<detail::EnetTransport>()), clock_(SteadyMsClock()) {}

// An empty clock selects the steady one. acceptedMs holds readings of the clock in force at accept
// time, so change clocks before connections arrive, or the handshake deadline compares two time
// bases.
void NetServer::SetClock(MsClock clock) { clock_ = clock ? std::move(clock) : SteadyMsClock(); }

NetServer::~NetServer() { Shutdown(); }

bool NetServer::Listen(uint16_t port, const ConnectionConfig& config, const std::string& bindAddress) {
  if (active_) {
    log::Error("Server already listening on port " + std::to_string(Port()));
    return false;
  }
  // peerToId_ is not resized while listening, so slots are reserved for the larger limit up front.
  // With maxConnections 8 and connectionCapacity 32, limit is 32 and 36 slots are opened.
  int limit = std::max({0, config.maxConnections, config.connectionCapacity});
  // Runs before any member is set, so a failed Listen leaves the server inactive with its previous
  // configuration.
  if (!transport_->Listen(bindAddress, port, static_cast<size_t>(limit + kSpareSlots), config)) return false;
  config_ = config;
  active_ = true;
  nextId_ = 1;
  peerToId_.assign(static_cast<size_t>(limit + kSpareSlots), -1);
  drops_.Clear();
  return true;
}

bool NetServer::StartLocal(const ConnectionConfig& config) {
  if (active_) return false;
  config_ = config;
  active_ = true;
  nextId_ = 1;
  // Stays empty without a socket; SetMaxConnections reads that as having no slot ceiling.
  peerToId_.clear();
  drops_.Clear();
  return true;
}

uint16_t NetServer::Port() const { return transport_->IsOpen() ? transport_->Port() : 0; }

void NetServer::RegisterHandler(uint16_t type, MessageHandler handler) { handlers_[type] = std::move(handler); }
void NetServer::UnregisterHandler(uint16_t type) { handlers_.erase(type); }
void NetServer::ClearHandlers() { handlers_.clear(); }

bool NetServer::AttachLocal(const std::shared_ptr<detail::LocalLink>& link) {
  if (!active_ || local_ || !link) return false;
  if (ConnectionCount() >= config_.maxConnections) {
    log::Info("Local client refused: server full (" + std::to_string(ConnectionCount()) + " connections)");
    // The refusal travels through the link as a reason and a Disconnected message, so the call
    // still returns true; local_ and conns_ stay untouched.
    link->reason = DisconnectReason::ServerFull;
    AppendMessage(link->toClient, msg::Disconnected, {});
    return true;
  }
  local_ = link;
  link->serverAttached = true;
  // Counts as established from the start, so the handshake deadline does not apply to the
  // in-process client.
  conns_[kLocalConnectionId] = Connection{-1, true, true, 0};
  // Queued rather than delivered here: the server's handlers see the event at the next pump,
  // through DispatchLocal.
  AppendMessage(link->toServer, msg::Connected, {});
  AppendMessage(link->toClient, msg::Connected, {});
  return true;
}

void NetServer::Update() { Pump(ServiceMode::SendAndReceive, 0); }
void NetServer::Receive() { Pump(ServiceMode::ReceiveOnly, 0); }
void NetServer::UpdateBurst(int maxPasses) { Pump(ServiceMode::Burst, maxPasses); }

void NetServer::Pump(ServiceMode mode, int maxPasses) {
  if (!active_) return;
  DispatchLocal();
  // Asked again because a handler run by DispatchLocal may have called Shutdown; a server started
  // with StartLocal also stops here, having no socket.
  if (!active_ || !transport_->IsOpen()) return;
  detail::EnetTransport::Handlers h;
  h.connected = [this](uint32_t peer, uint32_t data) { OnTransportConnect(peer, data); };
  h.disconnected = [this](uint32_t peer, uint32_t) { OnTransportDisconnect(peer); };
  h.received = [this](uint32_t peer, int channel, std::span<const uint8_t> packet) {
    OnTransportReceive(peer, channel, packet);
  };
  bool ok = false;
  switch (mode) {
    case ServiceMode::SendAndReceive: ok = transport_->Service(h); break;
    case ServiceMode::ReceiveOnly: ok = transport_->Poll(h); break;
    case ServiceMode::Burst: ok = transport_->ServiceBurst(h, maxPasses); break;
  }
  drops_.Flush();
  CloseSilentConnections();
  if (!ok) {
    log::Error("Server socket failed on port " + std::to_string(Port()));
    // The id is -1 because the failure belongs to the socket, not to one connection.
    Deliver(msg::Error, -1, {}, 0);
  }
}

void NetServer::OnTransportConnect(uint32_t peer, uint32_t data) {
  // Shutdown empties peerToId_, so events still arriving in the same pass after a handler shut the
  // server down end here.
  if (peer >= peerToId_.size()) return;
  std::string who = transport_->Address(peer) + ":" + std::to_string(transport_->RemotePort(peer));
  if (data != detail::kConnectData || transport_->PeerChannelCount(peer) != transport_->ChannelCount()) {
    ++refusals_.badProtocol;
    log::Warning("Connection from " + who + " refused: protocol mismatch");
    transport_->Disconnect(peer, static_cast<uint32_t>(DisconnectReason::BadProtocol));
    return;
  }
  // Asked before the capacity checks, so a refused address is told it is banned even when the
  // server is also full.
  if (admit_ && !admit_(transport_->Address(peer))) {
    ++refusals_.banned;
    log::Info("Connection from " + who + " refused: the address is banned");
    transport_->Disconnect(peer, static_cast<uint32_t>(DisconnectReason::Banned));
    return;
  }
  if (ConnectionCount() >= config_.maxConnections) {
    ++refusals_.serverFull;
    log::Info("Connection from " + who + " refused: server full (" + std::to_string(ConnectionCount()) +
              " connections)");
    transport_->Disconnect(peer, static_cast<uint32_t>(DisconnectReason::ServerFull));
    return;
  }
  if (config_.maxConnectionsPerAddress > 0) {
    std::string address = transport_->Address(peer);
    int same = 0;
    // The new peer is not in conns_ yet, so same counts the earlier connections alone. With a
    // limit of 2, the third connection finds same == 2 and is refused.
    for (const auto& [cid, c] : conns_) {
      if (!c.local && transport_->Address(static_cast<uint32_t>(c.peer)) == address) ++same;
    }
    if (same >= config_.maxConnectionsPerAddress) {
      ++refusals_.tooManyFromAddress;
      log::Info("Connection from " + who + " refused: " + std::to_string(same) + " connections from " + address +
                " already");
      transport_->Disconnect(peer, static_cast<uint32_t>(DisconnectReason::TooManyFromAddress));
      return;
    }
  }
  int id = nextId_++;
  peerToId_[peer] = id;
  // With no handshake timeout configured the connection starts out established.
  conns_[id] = Connection{static_cast<int>(peer), false, config_.handshakeTimeoutMs == 0, clock_()};
  NetWriter w;
  w.WritePackedUInt32(static_cast<uint32_t>(id));
  // Queued before the Connected event is delivered, so anything a handler sends on channel 0 in
  // response is queued behind the client's id.
  transport_->Queue(peer, 0, msg::Accept, w.Data());
  Deliver(msg::Connected, id, {}, 0);
}

void NetServer::MarkEstablished(int connectionId) {
  auto it = conns_.find(connectionId);
  if (it != conns_.end()) it->second.established = true;
}

void NetServer::CloseSilentConnections() {
  if (config_.handshakeTimeoutMs == 0) return;
  double now = clock_();
  for (auto& [id, c] : conns_) {
    // The comparison is strict: with a timeout of 5000 and acceptedMs 1000, a connection is kept
    // at 5999 and closed at 6000.
    if (c.established || c.local || c.closing || now - c.acceptedMs < config_.handshakeTimeoutMs) continue;
    // The entry stays in conns_ until the transport reports the disconnect; this flag keeps later
    // pumps from counting and closing it again.
    c.closing = true;
    ++refusals_.noHandshake;
    log::Info("Connection " + std::to_string(id) + " from " + transport_->Address(static_cast<uint32_t>(c.peer)) +
              " closed: no handshake within " + std::to_string(config_.handshakeTimeoutMs) + " ms");
    transport_->Disconnect(static_cast<uint32_t>(c.peer), static_cast<uint32_t>(DisconnectReason::NoHandshake));
  }
}

void NetServer::OnTransportDisconnect(uint32_t peer) {
  if (peer >= peerToId_.size()) return;
  int id = peerToId_[peer];
  peerToId_[peer] = -1;
  if (id < 0) return;  // a refused peer: it was never a connection here
  // Erased before the event goes out, so in a Disconnected handler HasConnection(id) is false and
  // Address(id) is empty.
  conns_.erase(id);
  drops_.Forget(id);
  Deliver(msg::Disconnected, id, {}, 0);
}

void NetServer::OnTransportReceive(uint32_t peer, int channel, std::span<const uint8_t> packet) {
  if (peer >= peerToId_.size()) return;
  int id = peerToId_[peer];
  if (id < 0) return;
  Dispatch(id, channel, packet, true);
}

void NetServer::DispatchLocal() {
  if (!local_) return;
  // Holds the link for the whole dispatch, since a handler or a Disconnected message may reset
  // local_.
  std::shared_ptr<detail::LocalLink> link = local_;
  if (link->toServer.empty()) return;
  std::vector<uint8_t> inbox;
  // Taking the buffer out leaves toServer empty for messages appended while handlers run; those
  // wait for the next pump and cannot move the bytes being read.
  inbox.swap(link->toServer);
  Dispatch(kLocalConnectionId, 0, inbox, false);
}

void NetServer::Dispatch(int connectionId, int channel, std::span<const uint8_t> packet, bool fromWire) {
  std::vector<MessageView> views;
  // Takes the shared vector for the duration of the call, so a nested Dispatch, such as a handler
  // calling InjectPacket, works on its own list instead of overwriting this one.
  views.swap(scratch_);
  if (!SplitMessages(packet, views)) {
    drops_.Drop(connectionId, DropLog::kOtherTypes, DropKind::Malformed);
  }
  for (const MessageView& m : views) {
    // Checked per message because the previous handler may have shut the server down or the
    // connection may be gone; the rest of the packet is then discarded.
    if (!active_ || !conns_.count(connectionId)) break;
    // These types are produced by the server itself. Accepting them from a peer would let it fake
    // a connect or disconnect event to the handlers.
    if (fromWire && (IsLocalEvent(m.type) || m.type == msg::Accept)) {
      drops_.Drop(connectionId, m.type, DropKind::NotAccepted);
      continue;
    }
    // The in-process counterpart of OnTransportDisconnect: state is removed first, then the event
    // is delivered below, and the next loop check ends the packet.
    if (!fromWire && m.type == msg::Disconnected) {
      conns_.erase(connectionId);
      drops_.Forget(connectionId);
      local_.reset();
    }
    Deliver(m.type, connectionId, m.body, channel);
  }
  views.clear();
  // clear() keeps the capacity, so handing the vector back spares the next packet an allocation.
  if (scratch_.empty()) scratch_.swap(views);
}

void NetServer::CountDrop(int connectionId, uint16_t type, DropKind kind) {
  if (conns_.count(connectionId)) drops_.Drop(connectionId, type, kind);
}

void NetServer::Deliver(uint16_t type, int connectionId, std::span<const uint8_t> body, int channel) {
  auto it = handlers_.find(type);
  if (it == handlers_.end()) {
    // Listening for events is optional, so an event without a handler is not counted as a drop.
    if (!IsLocalEvent(type)) drops_.Drop(connectionId, type, DropKind::NoHandler);
    return;
  }
  MessageHandler handler = it->second;  // a handler may replace itself
  // The reader borrows body, so a handler that needs the bytes after it returns must copy them.
  NetMessage m{type, connectionId, NetReader(body), channel};
  handler(m);
}

bool NetServer::SendBytes(int connectionId, uint16_t type, std::span<const uint8_t> body, int channel) {
  if (!active_ || IsLocalEvent(type)) return false;
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) return false;
  if (it->second.local) {
    // The in-process link has a single stream, so channel is ignored on this path.
    if (!local_ || !local_->clientAttached) return false;
    return AppendMessage(local_->toClient, type, body);
  }
  return transport_->Queue(static_cast<uint32_t>(it->second.peer), channel, type, body);
}

void NetServer::SendToAll(uint16_t type, const NetWriter& body, int channel) {
  for (auto& [id, c] : conns_) SendBytes(id, type, body.Data(), channel);
}

void NetServer::Flush() { transport_->Flush(); }

std::string NetServer::Address(int connectionId) const {
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) return {};
  if (it->second.local) return "localhost";
  return transport_->Address(static_cast<uint32_t>(it->second.peer));
}

int NetServer::Port(int connectionId) const {
  auto it = conns_.find(connectionId);
  if (it == conns_.end() || it->second.local) return 0;
  return transport_->RemotePort(static_cast<uint32_t>(it->second.peer));
}

float NetServer::RoundTripMs(int connectionId) const {
  auto it = conns_.find(connectionId);
  if (it == conns_.end() || it->second.local) return 0.0f;
  return transport_->RoundTripMs(static_cast<uint32_t>(it->second.peer));
}

void NetServer::Disconnect(int connectionId, DisconnectReason reason) {
  auto it = conns_.find(connectionId);
  if (it == conns_.end()) return;
  if (it->second.local) {
    CloseLocal(reason);
    // Sends the close through the server's own inbox, so conns_ is cleaned and the event delivered
    // at the next pump rather than inside this call.
    if (local_) AppendMessage(local_->toServer, msg::Disconnected, {});
    return;
  }
  transport_->Disconnect(static_cast<uint32_t>(it->second.peer), static_cast<uint32_t>(reason));
}

int NetServer::DisconnectAddress(const std::string& address, DisconnectReason reason) {
  int closed = 0;
  for (int id : Connections()) {
    if (Address(id) != address) continue;
    Disconnect(id, reason);
    ++closed;
  }
  return closed;
}

int NetServer::SetMaxConnections(int limit) {
  // Undoes the spare slots added by Listen: 36 slots give a ceiling of 32, so a request for 50
  // returns 32 and a negative one returns 0.
  int slots = peerToId_.empty() ? limit : static_cast<int>(peerToId_.size()) - kSpareSlots;
  config_.maxConnections = std::clamp(limit, 0, std::max(0, slots));
  return config_.maxConnections;
}

// Tells the client side but keeps local_ set, because Disconnect still has to write to the link;
// Shutdown resets it afterwards.
void NetServer::CloseLocal(DisconnectReason reason) {
  if (!local_) return;
  local_->serverAttached = false;
  local_->reason = reason;
  AppendMessage(local_->toClient, msg::Disconnected, {});
}

std::vector<int> NetServer::Connections() const {
  std::vector<int> ids;
  ids.reserve(conns_.size());
  for (auto& [id, c] : conns_) ids.push_back(id);
  // conns_ is unordered, so the ascending order promised to callers comes from this sort.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void NetServer::Shutdown() {
  if (!active_) return;
  // Must precede the reset, since the reason and the closing message are written through local_.
  CloseLocal(DisconnectReason::Shutdown);
  local_.reset();
  transport_->Close(static_cast<uint32_t>(DisconnectReason::Shutdown));
  conns_.clear();
  peerToId_.clear();
  drops_.Clear();
  active_ = false;
}

void NetServer::SetLinkConditions(const LinkConditions& conditions, MsClock clock) {
  transport_->SetConditions(conditions, std::move(clock));
}

void NetServer::InjectPacket(int connectionId, std::span<const uint8_t> packet, int channel) {
  // Dispatched as wire traffic, so injected event types are dropped just as they would be from a
  // remote peer.
  if (active_ && conns_.count(connectionId)) Dispatch(connectionId, channel, packet, true);
}

int NetServer::SocketHandle() const { return active_ && transport_->IsOpen() ? transport_->SocketHandle() : -1; }

bool NetServer::HasPendingInput() const { return SocketReadable(SocketHandle()); }

uint64_t NetServer::WireBytesSent() const { return transport_->WireBytesSent(); }
uint64_t NetServer::WireDatagramsSent() const { return transport_->WireDatagramsSent(); }
uint64_t NetServer::WireBytesReceived() const { return transport_->WireBytesReceived(); }
uint64_t NetServer::WireDatagramsReceived() const { return transport_->WireDatagramsReceived(); }

}  // namespace engine::net
