#pragma once
// NetClient: the connecting end of the library (a player's game, the lobby's master client).
//
// Contract:
// - Connect() starts connecting and returns at once; false only when no attempt was started
//   (already connected or connecting, a name that does not resolve, no socket). Then exactly
//   one of these follows, delivered by Update():
//     32 (connected)    when the server accepted us;
//     33 (disconnected) when the attempt failed: refused (server full, protocol mismatch), no
//                       answer within connectAttempts x 500 ms, or the server went away.
//   Within that window an attempt that makes no progress for connectRetryMs (or whose peer is
//   lost before the accept) starts again with a fresh socket and peer.
//   After 32, event 33 arrives when the connection is closed by the server or lost. Our own
//   Disconnect() delivers nothing. 34 (error) is delivered when the socket itself fails.
//   LastReason() says why the last connection ended.
// - ConnectLocal() links to a server in this process (the host's own client): no socket,
//   messages are delivered in order on the next Update() of the other side.
// - Update() runs on the caller's thread once per frame: sends what was queued, then
//   dispatches every pending event and message to the handlers registered by type, then sends
//   what they queued. Receive() dispatches alike but leaves every send (acknowledgements too)
//   to the next Flush(), so one datagram per frame carries them all where the channels allow (a
//   Flush with nothing of its own to send keeps the acknowledgements for the next one).
// - Send() only works while connected (after 32); messages are batched into packets per channel.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/connection_config.h"
#include "engine/net/link_conditions.h"
#include "engine/net/message.h"
#include "engine/net/net_message.h"
#include "engine/net/net_writer.h"

namespace engine::net {

namespace detail {
class EnetTransport;
struct LocalLink;
}  // namespace detail

class NetServer;

class NetClient {
 public:
  NetClient();
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  bool Connect(const std::string& host, uint16_t port, const ConnectionConfig& config);
  bool ConnectLocal(NetServer& server);

  void RegisterHandler(uint16_t type, MessageHandler handler);
  void UnregisterHandler(uint16_t type);
  void ClearHandlers();

  void Update();
  void Receive();
  bool Send(uint16_t type, const NetWriter& body, int channel = 0) { return SendBytes(type, body.Data(), channel); }
  bool SendBytes(uint16_t type, std::span<const uint8_t> body, int channel = 0);
  void Flush();

  bool IsConnected() const { return state_ == State::Connected; }
  bool IsConnecting() const { return state_ == State::Connecting; }
  bool IsLocal() const { return local_ != nullptr; }
  // The id the server gave this connection (0 for a local client, -1 before acceptance).
  int ConnectionId() const { return connectionId_; }
  std::string ServerAddress() const;
  uint16_t ServerPort() const { return port_; }
  float RoundTripMs() const;
  DisconnectReason LastReason() const { return reason_; }
  // Fresh attempts the current or last connect needed after its first.
  int ConnectRestarts() const { return restarts_; }
  const ConnectionConfig& Config() const { return config_; }
  void Disconnect();
  // Disconnect() for a last goodbye: what is queued is sent, then the server is asked to close
  // and this waits (servicing the socket, at most timeoutMs) until it agrees, so the last
  // messages are delivered rather than dropped with a connection closed at once. Delivers no
  // event; returns whether the server confirmed in time.
  bool DisconnectAndWait(int timeoutMs);

  void SetLinkConditions(const LinkConditions& conditions, MsClock clock = {});
  // Feeds bytes to the handlers as if they had arrived from the server in one packet (fuzzing,
  // tests). Ignored unless connected.
  void InjectPacket(std::span<const uint8_t> packet, int channel = 0);
  // The clock that times the connect attempts.
  void SetClock(MsClock clock);
  uint64_t WireBytesSent() const;
  // The client's UDP socket (-1 when idle or local), for a program that waits on many clients.
  int SocketHandle() const;

 private:
  enum class State { Idle, Connecting, Connected };

  void Pump(bool sendToo);
  void Dispatch(int channel, std::span<const uint8_t> packet, bool fromWire);
  void Deliver(uint16_t type, std::span<const uint8_t> body, int channel);
  void Fail(DisconnectReason reason);
  void DispatchLocal();
  void RestartAttempt();

  ConnectionConfig config_;
  std::unique_ptr<detail::EnetTransport> transport_;
  std::shared_ptr<detail::LocalLink> local_;
  State state_ = State::Idle;
  int peer_ = -1;
  int connectionId_ = -1;
  std::string host_;
  uint16_t port_ = 0;
  double deadlineMs_ = 0;
  double progressMs_ = 0;  // when the attempt started or ENet's own connect came through
  bool restartWanted_ = false;
  int restarts_ = 0;
  DisconnectReason reason_ = DisconnectReason::None;
  MsClock clock_;
  std::unordered_map<uint16_t, MessageHandler> handlers_;
  std::vector<MessageView> scratch_;
  bool warnedMalformed_ = false;
};

}  // namespace engine::net
