#pragma once
// ServerMeter: what one frame of this process costs, for the load tool and docs/performance.md.
// It reads the main thread's CPU time at every frame start; the difference between two frame
// starts is the CPU one whole frame took (a paced server sleeps between frames, and sleeping
// costs no CPU). The dump section "server" reports the median, 99th percentile and largest frame,
// the resident memory and the bytes the server has put on the wire.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/system.h"

namespace engine {
class App;
}

namespace game {

class ServerMeter : public engine::System {
 public:
  static constexpr size_t kMaxFrames = 1 << 20;  // about 4.8 hours at 60 frames a second
  // Frames that came before this one are not counted (start-up, scene loading).
  void Reset() { frameCpuMs_.clear(); }
  const std::vector<float>& frameCpuMs() const { return frameCpuMs_; }
  nlohmann::json Report(engine::World& world) const;
  // The median and 99th percentile of the last `frames` frames' CPU (0 without frames).
  void RecentCpuMs(size_t frames, float* median, float* p99) const;

  void FrameStart(engine::World&) override;

 private:
  std::vector<float> frameCpuMs_;
  double lastCpuMs_ = -1;
};

// Adds the meter to the app's world and the "server" dump section.
void InstallServerMeter(engine::App& app);
// The resident set size of this process in kilobytes (0 where it cannot be read).
int64_t ResidentKilobytes();

}  // namespace game
