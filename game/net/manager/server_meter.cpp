/*
 * Samples the calling thread's CPU clock at each frame start and keeps the differences in
 * frameCpuMs_. FrameStart appends to that vector, Report summarises all of it along with memory
 * and wire traffic, and RecentCpuMs looks at just its newest part. InstallServerMeter gives the
 * meter to the world and lets a dump section and a script action reach it through a raw pointer,
 * so the meter must outlive both callbacks.
 */
#include "game/net/manager/server_meter.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/app/app.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"

namespace game {

namespace {

// The clock belongs to the calling thread, so two readings can be subtracted only if the same
// thread took both.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Takes its own copy because nth_element reorders it. The index is rounded to the nearest rank:
// five values at p = 0.5 give 0.5 * 4 + 0.5 = 2.5, so v[2], the middle one; p = 0.99 gives 4.46,
// so v[4], the largest.
float Percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

}  // namespace

int64_t ResidentKilobytes() {
  std::ifstream in("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  // statm counts in pages: with 4096-byte pages each one adds 4 KB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void ServerMeter::FrameStart(engine::World&) {
  const double now = ThreadCpuMs();
  // The first call has no earlier reading (lastCpuMs_ is -1) and just sets the baseline. Storing
  // stops at kMaxFrames, which bounds the memory.
  if (lastCpuMs_ >= 0 && frameCpuMs_.size() < kMaxFrames) frameCpuMs_.push_back(static_cast<float>(now - lastCpuMs_));
  lastCpuMs_ = now;
}

void ServerMeter::RecentCpuMs(size_t frames, float* median, float* p99) const {
  // Clamped so the range cannot begin before the vector does: 1024 asked with 300 stored reads
  // 300.
  const size_t n = std::min(frames, frameCpuMs_.size());
  std::vector<float> recent(frameCpuMs_.end() - static_cast<std::ptrdiff_t>(n), frameCpuMs_.end());
  *median = Percentile(recent, 0.5);
  *p99 = Percentile(std::move(recent), 0.99);
}

nlohmann::json ServerMeter::Report(engine::World& world) const {
  nlohmann::json j;
  j["frames"] = frameCpuMs_.size();
  j["cpuMsMedian"] = Percentile(frameCpuMs_, 0.5);
  j["cpuMsP99"] = Percentile(frameCpuMs_, 0.99);
  // On an empty vector max_element returns end(), which must not be dereferenced.
  j["cpuMsMax"] = frameCpuMs_.empty() ? 0.0f : *std::max_element(frameCpuMs_.begin(), frameCpuMs_.end());
  double total = 0;
  for (float f : frameCpuMs_) total += f;
  j["cpuMsTotal"] = total;
  j["residentKB"] = ResidentKilobytes();
  engine::net::NetSystem& net = engine::net::NetSystem::Of(world);
  j["serverActive"] = net.ServerActive();
  j["wireBytesSent"] = net.ServerActive() ? net.server().WireBytesSent() : 0;
  j["wireDatagramsSent"] = net.ServerActive() ? net.server().WireDatagramsSent() : 0;
  j["wireBytesReceived"] = net.ServerActive() ? net.server().WireBytesReceived() : 0;
  j["wireDatagramsReceived"] = net.ServerActive() ? net.server().WireDatagramsReceived() : 0;
  j["entities"] = net.ServerActive() ? net.ServerEntityIds().size() : 0;
  return j;
}

void InstallServerMeter(engine::App& app) {
  ServerMeter* meter = app.world().AddSystem(std::make_unique<ServerMeter>());
  app.dumper().AddSection("server", [meter](engine::World& w) { return meter->Report(w); });
  app.script().RegisterAction("meter", [meter](engine::World&, const nlohmann::json& step) {
    if (step.value("meter", "") != "reset") return false;
    meter->Reset();
    return true;
  });
}

}  // namespace game
