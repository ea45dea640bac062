#pragma once
// What every server of the library reports about its socket, under one name prefix
// ("opencity" for the game server, "opencity_master" for the lobby): connections, wire bytes and
// datagrams each way, dropped messages by kind and refused connections by reason. Counters never go
// back (a listener restart keeps them); no server reports zeros, so the families never vanish.
#include <string_view>

#include "engine/metrics/metrics_text.h"

namespace engine::net {
class NetServer;
}

namespace engine::metrics {

void AppendNetServerMetrics(MetricsText& page, std::string_view prefix, const net::NetServer* server);

}  // namespace engine::metrics
