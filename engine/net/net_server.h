#pragma once
// NetServer: the listening end of the library (game server, host, master server).
//
// Contract:
// - Listen() opens a UDP socket (port 0 picks a free one, Port() tells which) with the
//   configuration's channels and timeouts. StartLocal() starts a server without a socket, for
//   a host whose only client is its own in-process one.
// - Update() runs on the caller's thread once per frame: it sends what was queued, then
//   dispatches every pending event and message to the handlers registered by type, then sends
//   what the handlers queued. Receive() dispatches the same way but sends nothing: replies and
//   the acknowledgements of what arrived leave with the next Flush(), together with whatever
//   else the frame queued, so each peer gets one datagram per frame where the channels allow.
// - Connection ids: 0 is the host's own in-process client; remote connections count up from 1
//   and are never reused while the server runs.
// - Events: 32 when a connection is accepted, 33 when it closes or is lost (also after our own
//   Disconnect()), each with an empty body and the connection's id. Shutdown() closes everything
//   at once and delivers no events.
// - A connection beyond maxConnections (the in-process client counts) is refused: the peer is
//   told "server full" and this server delivers no event for it.
// - Messages of a malformed packet are dropped whole; a message of a type with no handler is
//   dropped. Both go through a DropLog: the first of a type is logged, then one summary line a
//   second per connection, and a closed connection's counts are forgotten.
// - Send() queues; messages to one connection and channel are batched into packets at Update().
//   Types 32-34 cannot be sent (they are local events only).
// - With config.maxConnectionsPerAddress > 0, a connection from an address that already holds
//   that many is refused (disconnect data 5) and delivers no event.
// - With config.handshakeTimeoutMs > 0, a remote connection that the upper layer has not marked
//   established (MarkEstablished) within that time is closed (disconnect data 6); its event 33
//   follows as for any close.
// - With an address filter set (SetAddressFilter), a connection from an address the filter
//   refuses is refused (disconnect data 7) and delivers no event.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/connection_config.h"
#include "engine/net/drop_log.h"
#include "engine/net/link_conditions.h"
#include "engine/net/message.h"
#include "engine/net/net_message.h"
#include "engine/net/net_writer.h"

namespace engine::net {

namespace detail {
class EnetTransport;
struct LocalLink;
}  // namespace detail

class NetServer {
 public:
  NetServer();
  ~NetServer();
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  bool Listen(uint16_t port, const ConnectionConfig& config, const std::string& bindAddress = "0.0.0.0");
  bool StartLocal(const ConnectionConfig& config);
  bool IsListening() const { return active_; }
  uint16_t Port() const;
  const ConnectionConfig& Config() const { return config_; }

  void RegisterHandler(uint16_t type, MessageHandler handler);
  void UnregisterHandler(uint16_t type);
  void ClearHandlers();

  void Update();
  void Receive();
  // Update() for a server that takes bursts from hundreds of peers (the lobby): the socket is
  // read in batches and served until it is empty (at most maxPasses batches), each batch's
  // events handed out without another round over every peer. Same events, same order.
  void UpdateBurst(int maxPasses);
  bool Send(int connectionId, uint16_t type, const NetWriter& body, int channel = 0) {
    return SendBytes(connectionId, type, body.Data(), channel);
  }
  bool SendBytes(int connectionId, uint16_t type, std::span<const uint8_t> body, int channel = 0);
  void SendToAll(uint16_t type, const NetWriter& body, int channel = 0);
  // Hands queued messages to the socket now instead of at the next Update().
  void Flush();

  std::string Address(int connectionId) const;  // "127.0.0.1"; "localhost" for the local client
  int Port(int connectionId) const;
  float RoundTripMs(int connectionId) const;
  bool HasConnection(int connectionId) const { return conns_.count(connectionId) != 0; }
  void Disconnect(int connectionId, DisconnectReason reason = DisconnectReason::None);
  // Disconnects every connection from `address` ("127.0.0.2"); returns how many.
  int DisconnectAddress(const std::string& address, DisconnectReason reason);
  // Returns false for an address ("127.0.0.2") that may not connect; kept across Listen calls.
  void SetAddressFilter(std::function<bool(const std::string& address)> admit) { admit_ = std::move(admit); }
  // Changes the connection limit while listening, up to the transport slots Listen reserved
  // (config.connectionCapacity); returns the limit now in force. Held connections stay.
  int SetMaxConnections(int limit);
  void SetMaxConnectionsPerAddress(int limit) { config_.maxConnectionsPerAddress = limit < 0 ? 0 : limit; }
  // The connection finished the upper layer's handshake: it is no longer closed after
  // config.handshakeTimeoutMs (see the contract above).
  void MarkEstablished(int connectionId);
  void SetClock(MsClock clock);  // for the handshake deadline; the steady clock by default
  int ConnectionCount() const { return static_cast<int>(conns_.size()); }
  std::vector<int> Connections() const;  // ascending
  void Shutdown();

  // Test option: loss, delay and reordering on this server's unreliable channels.
  void SetLinkConditions(const LinkConditions& conditions, MsClock clock = {});
  // Feeds bytes to the handlers as if connection connectionId had sent them in one packet
  // (fuzzing, tests). Ignored for an unknown connection.
  void InjectPacket(int connectionId, std::span<const uint8_t> packet, int channel = 0);
  // The listening socket's descriptor (-1 when not listening), for socket options and for a
  // program that sleeps until traffic arrives (engine/net/socket_options.h).
  int SocketHandle() const;
  // A datagram is waiting on the socket: another Update() would have work.
  bool HasPendingInput() const;
  // Bytes ENet has put on the wire (headers included) since Listen.
  uint64_t WireBytesSent() const;
  // What this server keeps about dropped messages (bounded; cleared per closed connection).
  const DropLog& Drops() const { return drops_; }
  // A message the upper layer drops (a request over its rate limit), told and counted like the
  // server's own drops. Ignored for an unknown connection, so a closed one leaves nothing behind.
  void CountDrop(int connectionId, uint16_t type, DropKind kind);
  // UDP datagrams ENet has sent since Listen (each carries 28 bytes of IP and UDP header).
  uint64_t WireDatagramsSent() const;
  // What ENet has taken off the wire since Listen (bytes with ENet's headers, datagrams).
  uint64_t WireBytesReceived() const;
  uint64_t WireDatagramsReceived() const;
  // Connections turned away since the start, by reason (the disconnect data the peer is told).
  struct Refusals {
    uint64_t serverFull = 0;          // 1
    uint64_t badProtocol = 0;         // 2
    uint64_t tooManyFromAddress = 0;  // 5
    uint64_t noHandshake = 0;         // 6: accepted, then closed without a handshake
    uint64_t banned = 0;              // 7
  };
  const Refusals& refusals() const { return refusals_; }

  // Used by NetClient::ConnectLocal.
  bool AttachLocal(const std::shared_ptr<detail::LocalLink>& link);

 private:
  struct Connection {
    int peer = -1;  // transport slot; -1 for the local client
    bool local = false;
    bool established = false;  // MarkEstablished was called (or no handshake is asked for)
    double acceptedMs = 0;
    bool closing = false;
  };
  void CloseSilentConnections();

  enum class ServiceMode { SendAndReceive, ReceiveOnly, Burst };
  void Pump(ServiceMode mode, int maxPasses);
  void OnTransportConnect(uint32_t peer, uint32_t data);
  void OnTransportDisconnect(uint32_t peer);
  void OnTransportReceive(uint32_t peer, int channel, std::span<const uint8_t> packet);
  void DispatchLocal();
  void Dispatch(int connectionId, int channel, std::span<const uint8_t> packet, bool fromWire);
  void Deliver(uint16_t type, int connectionId, std::span<const uint8_t> body, int channel);
  void CloseLocal(DisconnectReason reason);

  ConnectionConfig config_;
  std::unique_ptr<detail::EnetTransport> transport_;
  std::shared_ptr<detail::LocalLink> local_;
  bool active_ = false;
  int nextId_ = 1;
  std::unordered_map<int, Connection> conns_;
  std::vector<int> peerToId_;  // by transport slot: connection id, or -1
  std::unordered_map<uint16_t, MessageHandler> handlers_;
  DropLog drops_;
  Refusals refusals_;
  std::vector<MessageView> scratch_;
  MsClock clock_;
  std::function<bool(const std::string&)> admit_;
};

}  // namespace engine::net
