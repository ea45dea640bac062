#pragma once
// NetMessage: one received message as a handler sees it. The reader covers the body only and
// borrows the packet, which lives until the handler returns: copy what you keep.
#include <cstdint>
#include <functional>

#include "engine/net/net_reader.h"

namespace engine::net {

// The connection id of a host's own in-process client.
inline constexpr int kLocalConnectionId = 0;

struct NetMessage {
  uint16_t type = 0;
  int connectionId = -1;
  NetReader reader;
  int channel = 0;
};

using MessageHandler = std::function<void(NetMessage&)>;

// Why a connection ended or never started; the body of events 33 and 34 is empty, the
// transport keeps the reason for whoever asks.
enum class DisconnectReason : uint32_t {
  None = 0,         // closed normally by either end
  ServerFull = 1,   // refused: the server holds its connection limit
  BadProtocol = 2,  // refused: wrong connect data or channel count
  Timeout = 3,      // no answer within the timeouts
  Shutdown = 4,     // the server shut down
  TooManyFromAddress = 5,  // refused: the peer's address holds the server's per-address limit
  NoHandshake = 6,  // closed: the connection did not finish its handshake in time
  Banned = 7,       // refused or closed: the server's operator banned the peer's address
  Kicked = 8,       // closed: the server's operator removed this connection
};

const char* DescribeReason(DisconnectReason r);

}  // namespace engine::net
