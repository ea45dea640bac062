#pragma once
// App: the program shell around a World. It owns the frame loop (headless or with a window), the
// automation script and the state dumps.
//
// Headless, frames advance by a fixed frame time and run as fast as the machine allows unless
// `realtime` paces them to the wall clock (a dedicated server). With a window, frame time is the
// measured wall time, clamped so a stall never asks physics for hundreds of steps.
#include <atomic>
#include <memory>
#include <string>

#include "engine/app/dump.h"
#include "engine/app/frontend.h"
#include "engine/app/script.h"

namespace engine {

class World;

struct AppOptions {
  bool headless = true;
  bool realtime = false;        // pace headless frames to the wall clock
  float frameTime = 1.0f / 60;  // headless frame step, seconds
  double maxSeconds = 0;        // stop after this much game time (0: no limit)
  std::string scriptPath;
  int startScene = 0;
};

class App {
 public:
  App(World& world, AppOptions options);
  ~App();

  void SetFrontend(std::unique_ptr<Frontend> frontend) { frontend_ = std::move(frontend); }
  Frontend* frontend() const { return frontend_.get(); }
  ScriptRunner& script() { return script_; }
  Dumper& dumper() { return dumper_; }
  World& world() { return world_; }

  // Loads the script (if any), runs its start-up steps, loads the start scene and runs frames until
  // the script quits, the window closes, maxSeconds pass, Stop() or Exit() is called. Returns the
  // exit code: 0, 1 when the script or the first scene could not be loaded, or what Exit() gave.
  int Run();
  // Runs one frame (input, script steps due, world frame, render). Public for tests and tools.
  void Step(float dt);
  // Safe from a signal handler: the loop ends after the current frame.
  void Stop() { stop_ = true; }
  // Ends the run after this frame with an exit code (a dedicated server that cannot listen).
  void Exit(int code) {
    exitCode_ = code;
    quit_ = true;
  }

 private:
  void RegisterBaseActions();

  World& world_;
  AppOptions options_;
  std::unique_ptr<Frontend> frontend_;
  ScriptRunner script_;
  Dumper dumper_;
  std::atomic<bool> stop_{false};
  bool quit_ = false;
  bool tapRelease_ = false;
  int exitCode_ = 0;
};

}  // namespace engine
