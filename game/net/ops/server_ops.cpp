/*
 * Turns settings and command line options into up to two systems in the app's world, one for
 * metrics and one for the fleet agent. InstallServerOps checks each port before it creates the
 * system that uses it, and gives up with a logged error at the first bad value. After both steps
 * succeed it adds one dump section, which reads the systems through raw pointers and so relies on
 * the world keeping them.
 */
#include "game/net/ops/server_ops.h"

#include <cstdlib>
#include <memory>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/net/ops/agones_sdk.h"
#include "game/net/ops/server_metrics.h"

namespace game {

namespace {

// A positive configured port wins and is returned unchecked, so the caller must test its upper
// bound. An environment value that is not a number reads as 0 through atoi and, like one above
// 65535, falls through to the default.
int AgentPort(int configured) {
  if (configured > 0) return configured;
  if (const char* env = std::getenv("AGONES_SDK_HTTP_PORT")) {
    int p = std::atoi(env);
    if (p > 0 && p <= 65535) return p;
  }
  return 9358;
}

}  // namespace

bool InstallServerOps(engine::App& app, const engine::Settings& settings, const ServerOpsOptions& options) {
  engine::World& world = app.world();
  ServerMetrics* metrics = nullptr;
  AgonesSdk* agones = nullptr;
  // Just a negative option defers to the settings; an option of 0 turns the endpoint off even
  // where the settings name a port.
  const int port = options.metricsPort >= 0 ? options.metricsPort : settings.GetInt("metrics.port", 0);
  if (port < 0 || port > 65535) {
    engine::log::Error("the metrics port must be from 0 (off) to 65535, not " + std::to_string(port));
    return false;
  }
  if (port > 0) {
    const std::string bind = settings.GetString("metrics.bindAddress", "127.0.0.1");
    auto endpoint = std::make_unique<engine::metrics::MetricsEndpoint>(settings.GetFloat("metrics.stallSeconds", 5));
    std::string why;
    // Started before the world receives it, so a failed bind leaves no metrics system behind.
    if (!endpoint->Start(bind, port, &why)) {
      engine::log::Error("dedicated server: " + why);
      return false;
    }
    // The port is read here because the endpoint is moved away in the next statement.
    engine::log::Info("dedicated server: metrics on http://" + bind + ":" + std::to_string(endpoint->port()) +
                      "/metrics and /healthz");
    metrics = world.AddSystem(std::make_unique<ServerMetrics>(std::move(endpoint), options.testPauseFile));
  }
  if (settings.GetBool("agones.enabled", false)) {
    const int agent = AgentPort(settings.GetInt("agones.port", 0));
    if (agent > 65535) {
      engine::log::Error("agones.port must be from 0 to 65535, not " + std::to_string(agent));
      return false;
    }
    agones = world.AddSystem(std::make_unique<AgonesSdk>(agent, settings.GetFloat("agones.healthSeconds", 2)));
    engine::log::Info("dedicated server: reporting to the Agones SDK on 127.0.0.1:" + std::to_string(agent));
  }
  // Added even with both parts off: a null pointer then shows as port 0 or a JSON null.
  app.dumper().AddSection("ops", [metrics, agones](engine::World&) {
    nlohmann::json j;
    j["metricsPort"] = metrics ? metrics->port() : 0;
    j["agones"] = agones ? agones->Dump() : nlohmann::json();
    return j;
  });
  return true;
}

}  // namespace game
