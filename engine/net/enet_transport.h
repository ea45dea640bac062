#pragma once
// EnetTransport: the ENet host behind NetServer and NetClient (internal to engine/net).
//
// Contract:
// - Peers are named by their slot index in the host; a slot is reused after a disconnect, so
//   callers keep their own connection ids on top.
// - Queue() frames a message into a per-peer, per-channel batch; Flush() turns each batch into
//   one ENet packet with the channel's flags and hands everything to the socket. A batch never
//   grows past the packet budget (MTU minus ENet's headers) unless one message alone is bigger.
// - Poll() reads the socket until no event is left (bounded per call) and reports connects,
//   disconnects and received packets through the handlers, on this thread. It sends nothing of
//   ours: what the handlers queue, and the acknowledgements of what arrived, wait for the next
//   Flush(), so that a peer gets one datagram per Flush where the channels allow. With the
//   configuration's peerSendPeriod n > 1 a Flush sends to one peer slot in n, in turn; the
//   others keep their batches and acknowledgements for their own round. On a server the
//   acknowledgements of the last datagram of a read may leave at once; a client marks the end
//   of each read (a one-byte datagram to its own socket) so that none do, and a client's Flush
//   that has nothing else to send keeps them for one more Flush.
// - Service() is Flush(), Poll(), Flush(): for callers that answer within the call.
// - Packet data is pooled: a batch's buffer is lent to ENet and comes back once ENet is done.
// - Disconnect() sends what is queued for the peer, then closes; the handler sees the
//   disconnect later. DisconnectNow() closes at once and reports nothing.
// - No ENet type appears here: ENet stays inside enet_transport.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/net/connection_config.h"
#include "engine/net/link_conditions.h"

namespace engine::net::detail {

inline constexpr uint32_t kConnectData = 0x4F430001;  // "OC" protocol 1, sent with every connect

class EnetTransport {
 public:
  struct Handlers {
    std::function<void(uint32_t peer, uint32_t data)> connected;
    std::function<void(uint32_t peer, uint32_t data)> disconnected;
    std::function<void(uint32_t peer, int channel, std::span<const uint8_t> packet)> received;
  };

  EnetTransport();
  ~EnetTransport();
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  bool Listen(const std::string& bindAddress, uint16_t port, size_t peerSlots, const ConnectionConfig& config);
  bool OpenClient(const ConnectionConfig& config);
  // Starts connecting; returns the peer slot or -1.
  int Connect(const std::string& host, uint16_t port, uint32_t data);
  bool IsOpen() const;
  // Closes every connection at once (each peer is told `reason`) and frees the socket.
  void Close(uint32_t reason = 0);

  uint16_t Port() const;
  // The UDP socket's descriptor (socket options, waiting on it); -1 when closed.
  int SocketHandle() const;
  bool Queue(uint32_t peer, int channel, uint16_t type, std::span<const uint8_t> body);
  // A pre-framed packet (one or more whole messages) sent as it is, bypassing the batches.
  bool SendPacket(uint32_t peer, int channel, std::span<const uint8_t> packet);
  void Flush();
  // Each returns false when the socket failed.
  bool Service(const Handlers& handlers);
  bool Poll(const Handlers& handlers);
  // Service() for a server that takes bursts of many small datagrams from many peers (the
  // lobby's master server): each pass reads the socket once (up to ENet's batch of datagrams)
  // and then hands out every event that pass produced without touching the socket again, then
  // sends; passes repeat while datagrams wait, at most maxPasses. Service() instead makes one
  // full socket round per event, whose cost grows with the peers and their queues.
  bool ServiceBurst(const Handlers& handlers, int maxPasses);
  void Disconnect(uint32_t peer, uint32_t reason);
  void DisconnectNow(uint32_t peer, uint32_t reason);

  std::string Address(uint32_t peer) const;
  int RemotePort(uint32_t peer) const;
  float RoundTripMs(uint32_t peer) const;
  // Milliseconds since anything at all arrived from a connected peer; UINT32_MAX for a peer that
  // is not connected (at ENet's level).
  uint32_t SilentMs(uint32_t peer) const;
  int ChannelCount() const;
  int PeerChannelCount(uint32_t peer) const;

  void SetConditions(const LinkConditions& conditions, MsClock clock = {});
  uint64_t WireBytesSent() const;
  uint64_t WirePacketsSent() const;      // ENet packets handed over (one per batch)
  uint64_t WireDatagramsSent() const;    // UDP datagrams ENet put on the wire
  uint64_t WireBytesReceived() const;
  uint64_t WireDatagramsReceived() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net::detail
