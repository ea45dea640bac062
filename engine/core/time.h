#pragma once
// Game time as components read it. The frame loop advances it by the frame time it is given, so a
// test or a replay that feeds fixed frame times gets the same clock every run.

namespace engine {

struct Time {
  double time = 0;              // game seconds since the world started
  float deltaTime = 0;          // seconds of the current frame
  float fixedDeltaTime = 0.02f; // the physics step
  long long frameCount = 0;     // frames begun so far (1 in the first frame)
  float t() const { return static_cast<float>(time); }
};

}  // namespace engine
