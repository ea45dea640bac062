#pragma once
// LocalLink: the in-process connection between a host's server and its own client. Each side
// appends framed messages to the other's inbox; the receiver dispatches them on its Update.
// Connection events ride the same queues as messages of type 32/33 (they can never arrive from
// the wire: transports drop those types). Shared ownership, so either side may go first.
#include <cstdint>
#include <vector>

#include "engine/net/net_message.h"

namespace engine::net::detail {

struct LocalLink {
  std::vector<uint8_t> toServer;
  std::vector<uint8_t> toClient;
  bool serverAttached = false;
  bool clientAttached = false;
  DisconnectReason reason = DisconnectReason::None;
};

}  // namespace engine::net::detail
