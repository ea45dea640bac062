#pragma once
// InstallServerOps: a dedicated server's metrics endpoint and fleet agent, as the settings and
// the command line ask:
//   metrics.port (--metrics-port)  0: no endpoint (the default)
//   metrics.bindAddress            default 127.0.0.1
//   metrics.stallSeconds           /healthz answers 503 when the last frame is older (default 5)
//   agones.enabled                 talk to the Agones SDK sidecar (default false)
//   agones.port                    its REST port; 0: $AGONES_SDK_HTTP_PORT, else 9358
//   agones.healthSeconds           between health pings (default 2)
// False (after logging why) when the metrics port cannot be bound or a value is out of range.
// The dump section "ops" shows the metrics port and the agent's state.
#include <string>

#include "engine/settings/settings.h"

namespace engine {
class App;
}

namespace game {

struct ServerOpsOptions {
  int metricsPort = -1;        // -1: the settings' metrics.port
  std::string testPauseFile;   // ServerMetrics' test hook; empty in production
};

bool InstallServerOps(engine::App& app, const engine::Settings& settings, const ServerOpsOptions& options);

}  // namespace game
