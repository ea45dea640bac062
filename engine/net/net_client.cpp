/*
 * Runs the connecting end as a state machine, Idle to Connecting to Connected, over either an ENet
 * socket or an in-process link; a non-null local_ selects the link. Update and Receive both enter
 * Pump, which services the socket or empties the local inbox. Either way packets pass through
 * Dispatch, which applies handshake and close messages to the state, and then Deliver, which calls
 * the handler registered for the type. Failures on the wire end in Fail, while Disconnect closes
 * without an event. Handlers run inside these calls and may change the state, so the code checks
 * it again after they return.
 */
#include "engine/net/net_client.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/enet_transport.h"
#include "engine/net/local_link.h"
#include "engine/net/net_server.h"

namespace engine::net {
namespace {

// Relies on the three event types being consecutive: 32, 33 and 34 match, 31 and 35 do not.
bool IsLocalEvent(uint16_t type) { return type >= msg::Connected && type <= msg::Error; }
constexpr double kAttemptMs = 500.0;

}  // namespace

NetClient::NetClient() : transport_(std::make_unique<detail::EnetTransport>()), clock_(SteadyMsClock()) {}

// Disconnect delivers no event, so no registered handler runs during destruction.
NetClient::~NetClient() { Disconnect(); }

bool NetClient::Connect(const std::string& host, uint16_t port, const ConnectionConfig& config) {
  if (state_ != State::Idle) {
    log::Error("Client already connected or connecting to " + host_ + ":" + std::to_string(port_));
    return false;
  }
  if (!transport_->OpenClient(config)) return false;
  int peer = transport_->Connect(host, port, detail::kConnectData);
  if (peer < 0) {
    transport_->Close();
    return false;
  }
  config_ = config;
  peer_ = peer;
  host_ = host;
  port_ = port;
  connectionId_ = -1;
  reason_ = DisconnectReason::None;
  state_ = State::Connecting;
  // The whole window is fixed here and restarts do not extend it: 3 attempts give 1500 ms, and 0
  // is raised to 1, giving 500 ms.
  deadlineMs_ = clock_() + kAttemptMs * std::max<uint32_t>(1, config.connectAttempts);
  progressMs_ = clock_();
  restartWanted_ = false;
  restarts_ = 0;
  return true;
}

// ENet backs its handshake messages off like any reliable message (0.5, 1, 2, 4 s...), and a
// server that has not yet had our acknowledgement of its answer sends us nothing we can count as
// a sign of life. A few losses in a row on a bad link would outlast the window; a fresh socket and
// peer start the handshake again at its shortest retry. The old socket goes, so late answers
// meant for the old attempt cannot disturb the new one.
void NetClient::RestartAttempt() {
  restartWanted_ = false;
  transport_->DisconnectNow(static_cast<uint32_t>(peer_), 0);
  transport_->Close();
  int peer = transport_->OpenClient(config_) ? transport_->Connect(host_, port_, detail::kConnectData) : -1;
  // The state is still Connecting here, so Fail reports the lost attempt through the usual
  // disconnect event.
  if (peer < 0) {
    Fail(DisconnectReason::Timeout);
    return;
  }
  peer_ = peer;
  // Gives the fresh attempt a full connectRetryMs of its own; deadlineMs_ stays as Connect set it.
  progressMs_ = clock_();
  ++restarts_;
  log::Info("Connect to " + host_ + ":" + std::to_string(port_) + " made no progress for " +
            std::to_string(config_.connectRetryMs) + " ms; trying again (attempt " + std::to_string(restarts_ + 1) +
            ")");
}

bool NetClient::ConnectLocal(NetServer& server) {
  if (state_ != State::Idle) return false;
  auto link = std::make_shared<detail::LocalLink>();
  link->clientAttached = true;
  if (!server.AttachLocal(link)) return false;
  config_ = server.Config();
  local_ = link;
  host_ = "localhost";
  port_ = 0;
  connectionId_ = -1;
  reason_ = DisconnectReason::None;
  // Even in-process the client only becomes Connected when Dispatch reads the Connected message
  // from its inbox, so handlers see the same sequence as over a socket.
  state_ = State::Connecting;
  deadlineMs_ = 0;
  return true;
}

void NetClient::RegisterHandler(uint16_t type, MessageHandler handler) { handlers_[type] = std::move(handler); }
void NetClient::UnregisterHandler(uint16_t type) { handlers_.erase(type); }
void NetClient::ClearHandlers() { handlers_.clear(); }

void NetClient::Update() { Pump(true); }
void NetClient::Receive() { Pump(false); }

void NetClient::Pump(bool sendToo) {
  if (local_) {
    DispatchLocal();
    return;
  }
  if (state_ == State::Idle || !transport_->IsOpen()) return;
  detail::EnetTransport::Handlers h;
  h.connected = [](uint32_t, uint32_t) {};  // we are connected once the server's accept arrives
  h.disconnected = [this](uint32_t, uint32_t data) {
    auto reason = static_cast<DisconnectReason>(data);
    if (state_ == State::Connecting && (reason == DisconnectReason::None || reason == DisconnectReason::Timeout)) {
      // Lost during the handshake, not refused: try again while the window lasts.
      if (config_.connectRetryMs > 0) {
        // Only a flag is set; the restart happens further down in Pump, after the deadline check,
        // so a loss noticed once the window is over ends the attempt instead.
        restartWanted_ = true;
        return;
      }
      reason = DisconnectReason::Timeout;
    }
    Fail(reason);
  };
  h.received = [this](uint32_t, int channel, std::span<const uint8_t> packet) { Dispatch(channel, packet, true); };
  if (!(sendToo ? transport_->Service(h) : transport_->Poll(h))) {
    log::Error("Client socket failed");
    transport_->Close();
    state_ = State::Idle;
    Deliver(msg::Error, {}, 0);
    return;
  }
  // The callbacks above may already have accepted or failed the connection; the timing below
  // concerns an attempt still under way.
  if (state_ != State::Connecting) return;
  const double now = clock_();
  // Progress: ENet's own connect, then anything from the server (its heartbeats, its
  // acknowledgements) while its accept is on the way, retried by ENet.
  const uint32_t silent = transport_->SilentMs(static_cast<uint32_t>(peer_));
  // Turns a length of silence into a moment: at now = 1200 with 150 ms of silence, progress was at
  // 1050. With connectRetryMs at 400, the restart falls due at 1450 unless something more arrives.
  // The max keeps the mark from moving backwards.
  if (silent != UINT32_MAX) progressMs_ = std::max(progressMs_, now - silent);
  if (now >= deadlineMs_) {
    transport_->DisconnectNow(static_cast<uint32_t>(peer_), 0);
    Fail(DisconnectReason::Timeout);
  } else if (restartWanted_ || (config_.connectRetryMs > 0 && now - progressMs_ >= config_.connectRetryMs)) {
    RestartAttempt();
  }
}

// Sets Idle before delivering the event, so a second call returns early and one loss gives one
// event. The old state is read first because it decides which log line fits.
void NetClient::Fail(DisconnectReason reason) {
  bool wasConnected = state_ == State::Connected;
  if (state_ == State::Idle) return;
  state_ = State::Idle;
  reason_ = reason;
  connectionId_ = -1;
  transport_->Close();
  if (wasConnected) {
    log::Info("Disconnected from " + host_ + ":" + std::to_string(port_) + ": " + DescribeReason(reason));
  } else {
    log::Warning("Could not connect to " + host_ + ":" + std::to_string(port_) + ": " + DescribeReason(reason));
  }
  Deliver(msg::Disconnected, {}, 0);
}

void NetClient::DispatchLocal() {
  // This copy keeps the link alive while a handler or a Disconnected message resets local_.
  std::shared_ptr<detail::LocalLink> link = local_;
  if (link->toClient.empty()) return;
  std::vector<uint8_t> inbox;
  // The views made by Dispatch point into inbox. Swapping it out lets the server append replies
  // during a handler without moving those bytes; they wait for the next pump.
  inbox.swap(link->toClient);
  Dispatch(0, inbox, false);
}

void NetClient::Dispatch(int channel, std::span<const uint8_t> packet, bool fromWire) {
  std::vector<MessageView> views;
  // Taking the scratch vector away gives a nested Dispatch, such as a handler calling
  // InjectPacket, a vector of its own instead of the one being iterated.
  views.swap(scratch_);
  // A malformed packet leaves views empty, so the loop below does nothing. The warning appears
  // once per client object, not once per connection.
  if (!SplitMessages(packet, views) && !warnedMalformed_) {
    warnedMalformed_ = true;
    log::Warning("Malformed packet of " + std::to_string(packet.size()) + " bytes from the server dropped");
  }
  for (const MessageView& m : views) {
    // A handler may have disconnected; the rest of the packet is then dropped.
    if (state_ == State::Idle) break;
    if (fromWire) {
      if (IsLocalEvent(m.type)) continue;
      if (m.type == msg::Accept) {
        if (state_ != State::Connecting) continue;
        NetReader r(m.body);
        uint32_t id = r.ReadPackedUInt32();
        // An accept whose id cannot be read is ignored, and the attempt goes on until its
        // deadline.
        if (!r.Ok()) continue;
        connectionId_ = static_cast<int>(id);
        state_ = State::Connected;
        Deliver(msg::Connected, {}, 0);
        continue;
      }
      // Order within a packet matters: a message after the accept is delivered, one before it is
      // dropped.
      if (state_ != State::Connected) continue;
    } else {
      if (m.type == msg::Connected) {
        if (state_ != State::Connecting) continue;
        state_ = State::Connected;
        connectionId_ = kLocalConnectionId;
      } else if (m.type == msg::Disconnected) {
        bool wasConnected = state_ == State::Connected;
        // Must be read before local_ is reset below, since the reason lives in the link.
        reason_ = local_ ? local_->reason : DisconnectReason::None;
        state_ = State::Idle;
        connectionId_ = -1;
        local_.reset();
        if (!wasConnected) log::Warning(std::string("Local client refused: ") + DescribeReason(reason_));
        Deliver(msg::Disconnected, {}, 0);
        break;
      }
    }
    Deliver(m.type, m.body, channel);
  }
  // Returns the emptied vector so that its capacity serves the next packet.
  views.clear();
  if (scratch_.empty()) scratch_.swap(views);
}

void NetClient::Deliver(uint16_t type, std::span<const uint8_t> body, int channel) {
  auto it = handlers_.find(type);
  if (it == handlers_.end()) return;
  // Called through a copy, so a handler may unregister or replace itself without destroying the
  // function that is running.
  MessageHandler handler = it->second;
  NetMessage m{type, connectionId_, NetReader(body), channel};
  handler(m);
}

// On a local link the channel is not carried: messages share one ordered inbox and arrive as
// channel 0. Event types are refused on both paths, so callers cannot forge a connection event.
bool NetClient::SendBytes(uint16_t type, std::span<const uint8_t> body, int channel) {
  if (state_ != State::Connected || IsLocalEvent(type)) return false;
  if (local_) {
    if (!local_->serverAttached) return false;
    return AppendMessage(local_->toServer, type, body);
  }
  return transport_->Queue(static_cast<uint32_t>(peer_), channel, type, body);
}

void NetClient::Flush() {
  if (!local_) transport_->Flush();
}

// Prefers the transport's address for the live peer and falls back to the host name given to
// Connect.
std::string NetClient::ServerAddress() const {
  if (local_) return "localhost";
  if (state_ != State::Idle && peer_ >= 0) {
    std::string a = transport_->Address(static_cast<uint32_t>(peer_));
    if (!a.empty()) return a;
  }
  return host_;
}

float NetClient::RoundTripMs() const {
  if (local_ || state_ != State::Connected) return 0.0f;
  return transport_->RoundTripMs(static_cast<uint32_t>(peer_));
}

void NetClient::Disconnect() {
  if (local_) {
    // Appended directly because SendBytes refuses event types. The link outlives our reset for as
    // long as the server holds its share, so the message can still be read.
    if (local_->serverAttached) AppendMessage(local_->toServer, msg::Disconnected, {});
    local_->clientAttached = false;
    local_.reset();
  } else if (state_ != State::Idle) {
    transport_->Disconnect(static_cast<uint32_t>(peer_), 0);
    transport_->Close();
  }
  state_ = State::Idle;
  connectionId_ = -1;
}

int NetClient::SocketHandle() const { return local_ || !transport_->IsOpen() ? -1 : transport_->SocketHandle(); }

// Without an established wire connection there is nothing to wait for, so it disconnects and
// returns true. While waiting, only the close callback is set, so messages that arrive meanwhile
// do not reach the registered handlers.
bool NetClient::DisconnectAndWait(int timeoutMs) {
  if (local_ || state_ != State::Connected) {
    Disconnect();
    return true;
  }
  transport_->Disconnect(static_cast<uint32_t>(peer_), 0);
  bool closed = false;
  detail::EnetTransport::Handlers h;
  h.disconnected = [&closed](uint32_t, uint32_t) { closed = true; };
  double end = clock_() + timeoutMs;
  while (!closed && clock_() < end) {
    if (!transport_->Service(h)) break;
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  transport_->Close();
  state_ = State::Idle;
  connectionId_ = -1;
  return closed;
}

void NetClient::SetLinkConditions(const LinkConditions& conditions, MsClock clock) {
  transport_->SetConditions(conditions, std::move(clock));
}

void NetClient::InjectPacket(std::span<const uint8_t> packet, int channel) {
  // Treated as wire input, so event types and a repeated accept are still skipped.
  if (state_ == State::Connected && !local_) Dispatch(channel, packet, true);
}

// An empty clock restores the steady one, so clock_ can always be called.
void NetClient::SetClock(MsClock clock) { clock_ = clock ? std::move(clock) : SteadyMsClock(); }

uint64_t NetClient::WireBytesSent() const { return transport_->WireBytesSent(); }

}  // namespace engine::net
