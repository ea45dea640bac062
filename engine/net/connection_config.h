#pragma once
// ConnectionConfig: what a server or client asks of its transport. The channels are ENet
// channels in this order, so a channel's id is its index here. Both ends of a connection must
// use the same list; the connection's channel count is the server's if the two differ.
//
// Quality of service on ENet:
//   ReliableSequenced   - reliable, in order on its channel
//   Reliable            - reliable (ENet keeps order on a reliable channel anyway)
//   Unreliable          - unsequenced: may be lost, duplicated packets are filtered, any order
//   UnreliableSequenced - may be lost; a packet older than one already delivered is dropped
//
// Timeouts: pingTimeoutMs is how often an idle connection is probed; a connection from which
// nothing at all arrives for disconnectTimeoutMs is lost (event 33). Reliable messages are
// retried as long as the connection lives, so a lossy link delays them but does not end it. A connect
// gives up after connectAttempts tries of 500 ms each (event 33); within that window an attempt
// with no progress for connectRetryMs starts over on a fresh peer. packetSize is the largest
// datagram the transport sends (ENet MTU, clamped to 576..4096); small messages are batched
// into packets up to that size.
#include <cstdint>
#include <vector>

namespace engine::net {

enum class QosType { ReliableSequenced, Unreliable, Reliable, UnreliableSequenced };

struct ConnectionConfig {
  std::vector<QosType> channels{QosType::ReliableSequenced, QosType::Unreliable, QosType::Reliable};
  uint32_t pingTimeoutMs = 500;
  uint32_t disconnectTimeoutMs = 2000;
  uint32_t connectAttempts = 10;
  // 0: one ENet attempt for the whole window. Otherwise a connect whose handshake has not moved
  // on for this long (ENet's connect, then the server's accept) is started again.
  uint32_t connectRetryMs = 3000;
  uint32_t packetSize = 1400;
  int maxConnections = 16;
  // Transport slots a server keeps for maxConnections (when larger), so that the limit can be
  // raised while it listens (NetServer::SetMaxConnections).
  int connectionCapacity = 0;
  // The largest packet this end accepts or sends, and the most received data one peer may have
  // waiting to be handed over. ENet's defaults (32 MB each) let one peer make a server hold
  // hundreds of megabytes; the game's largest message is a few kilobytes.
  uint32_t maxPacketBytes = 64 * 1024;
  uint32_t maxWaitingBytes = 256 * 1024;
  // 0: no limit. Otherwise a server refuses a connection from an address that already holds
  // this many, so that one machine cannot take every slot.
  int maxConnectionsPerAddress = 0;
  // 0: none. Otherwise a server closes a connection that has not finished the upper layer's
  // handshake (NetServer::MarkEstablished) this long after it was accepted.
  uint32_t handshakeTimeoutMs = 0;
  // false: every message goes out as its own ENet packet (measurements, one-message peers).
  bool batchMessages = true;
  // 1: every Flush sends to every peer. n > 1: each Flush sends to one peer slot in n, in turn
  // (slot modulo n), so that a peer gets at most one datagram of ours every n flushes (every n
  // frames for a server that flushes once a frame) and the sending is spread evenly over the
  // frames. What waits is at most n - 1 frames late; a disconnect still leaves at once.
  uint32_t peerSendPeriod = 1;
};

inline bool IsReliable(QosType q) { return q == QosType::ReliableSequenced || q == QosType::Reliable; }

}  // namespace engine::net
