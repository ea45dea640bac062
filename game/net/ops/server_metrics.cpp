/*
 * Feeds the metrics endpoint from the frame loop: a beat at each frame start, and a freshly built
 * text page when the publishing interval has passed. FrameStart handles the timing and Page
 * gathers the numbers from the world, its ServerMeter and the network server. Page reads live
 * world state, so it must run on the thread that owns the world; the endpoint receives just the
 * finished string.
 */
#include "game/net/ops/server_metrics.h"

#include <thread>

#include "engine/core/world.h"
#include "engine/metrics/metrics_text.h"
#include "engine/metrics/net_server_metrics.h"
#include "engine/net/net_system.h"
#include "game/net/game_manager.h"
#include "game/net/manager/server_meter.h"

namespace game {

ServerMetrics::ServerMetrics(std::unique_ptr<engine::metrics::MetricsEndpoint> endpoint,
                             std::filesystem::path pauseFile)
    : endpoint_(std::move(endpoint)), pauseFile_(std::move(pauseFile)) {}

void ServerMetrics::FrameStart(engine::World& world) {
  if (!pauseFile_.empty()) {
    std::error_code ec;
    const auto until = std::chrono::steady_clock::now() + kLongestPause;
    // The pause comes before Beat, so no beat is given while the loop is held. With ec passed, a
    // file system error does not throw but counts as no file and ends the pause.
    while (std::filesystem::exists(pauseFile_, ec) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  endpoint_->Beat();
  const auto now = std::chrono::steady_clock::now();
  // Building the page is limited to the interval while Beat is not: at 60 frames a second, about
  // one frame in 15 gets past this line.
  if (now - lastPublish_ < std::chrono::duration<double>(kPublishSeconds)) return;
  lastPublish_ = now;
  endpoint_->Publish(Page(world));
}

std::string ServerMetrics::Page(engine::World& world) {
  engine::metrics::MetricsText page;
  page.Gauge("opencity_players_online", "Players in the server's world",
             static_cast<double>(GameManager::Of(world).players().size()));
  float median = 0, p99 = 0;
  size_t frames = 0;
  // In a world without a meter the samples below are still written, as zeros.
  if (const ServerMeter* meter = world.GetSystem<ServerMeter>()) {
    meter->RecentCpuMs(kRecentFrames, &median, &p99);
    frames = meter->frameCpuMs().size();
  }
  page.Family("opencity_frame_cpu_milliseconds", "gauge", "Main thread CPU per frame over the last 1024 frames");
  page.Sample("opencity_frame_cpu_milliseconds", {{"quantile", "0.5"}}, median);
  page.Sample("opencity_frame_cpu_milliseconds", {{"quantile", "0.99"}}, p99);
  page.Counter("opencity_frames_total", "Frames measured since the server started", static_cast<double>(frames));
  // The helper returns kilobytes and the metric is in bytes: 2048 becomes 2097152.
  page.Gauge("opencity_resident_memory_bytes", "Resident set size of the process",
             static_cast<double>(ResidentKilobytes()) * 1024);
  engine::net::NetSystem& net = engine::net::NetSystem::Of(world);
  engine::metrics::AppendNetServerMetrics(page, "opencity", &net.server());
  return page.Take();
}

}  // namespace game
