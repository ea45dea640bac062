#pragma once
// ServerMetrics: the dedicated server's /metrics page and /healthz check (engine/metrics). At each
// frame start, on the main thread, it marks the frame loop alive and, at most every
// kPublishSeconds of wall time, builds the page from the world (players, frame CPU, the socket's
// traffic, drops and refusals) and hands it to the endpoint's thread, which never reads the world.
//
// Test hook: with `pauseFile` set, the frame loop halts while that file exists (at most
// kLongestPause), so a test can see /healthz turn 503 and back. Nobody sets it in production;
// the command line's flag for it is hidden.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/system.h"
#include "engine/metrics/metrics_endpoint.h"

namespace game {

class ServerMetrics : public engine::System {
 public:
  static constexpr double kPublishSeconds = 0.25;
  static constexpr size_t kRecentFrames = 1024;  // the frame CPU quantiles' window
  static constexpr std::chrono::seconds kLongestPause{120};

  ServerMetrics(std::unique_ptr<engine::metrics::MetricsEndpoint> endpoint, std::filesystem::path pauseFile);
  void FrameStart(engine::World& world) override;
  int port() const { return endpoint_->port(); }

  // The page as the world stands now (main thread).
  static std::string Page(engine::World& world);

 private:
  std::unique_ptr<engine::metrics::MetricsEndpoint> endpoint_;
  std::filesystem::path pauseFile_;
  std::chrono::steady_clock::time_point lastPublish_{};
};

}  // namespace game
