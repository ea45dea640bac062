#pragma once
// MasterMetrics: the lobby's /metrics page and /healthz check (engine/metrics), off unless a
// port is given. The frame loop calls Frame() once per pass: it marks the loop alive and, at most
// four times a second, hands over a page of the hosts listed, the lobby's replies and
// registrations, and the socket's traffic, drops and refusals.
#include <chrono>
#include <memory>
#include <string>

#include "engine/metrics/metrics_endpoint.h"

namespace game {
class NetworkMasterServer;
}

namespace app {

class MasterMetrics {
 public:
  // Port 0: nothing is served and Frame() does nothing. False (and *why) when the port cannot be bound.
  bool Start(const std::string& bindAddress, int port, std::string* why);
  void Frame(const game::NetworkMasterServer& server);
  int port() const { return endpoint_ ? endpoint_->port() : 0; }

  static std::string Page(const game::NetworkMasterServer& server);

 private:
  std::unique_ptr<engine::metrics::MetricsEndpoint> endpoint_;
  std::chrono::steady_clock::time_point lastPublish_{};
};

}  // namespace app
