/*
 * Drives a World frame by frame and lets a JSON script act on it. The constructor registers the
 * built-in script actions; Run then loads the script, seeds the random generator, loads the start
 * scene and repeats Step until a flag or the time limit ends the loop. Actions that feed input and
 * those that observe results run on opposite sides of the world's frame. Ending is cooperative:
 * quit_ and stop_ are only read between frames, so a frame once begun is finished.
 */
#include "engine/app/app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

using nlohmann::json;

App::App(World& world, AppOptions options) : world_(world), options_(std::move(options)) { RegisterBaseActions(); }

App::~App() = default;

// Each action checks its step's fields and returns false when they are malformed or the work
// fails. Several capture this, since they use the dumper, the frontend or the App's flags.
void App::RegisterBaseActions() {
  script_.RegisterAction("key", [](World& w, const json& s) {
    std::optional<std::string> key = StepString(s, "key");
    const json* down = StepField(s, "down");
    if (!key || (down && !down->is_boolean())) return false;
    // A missing "down" means press; the key then stays down until a step releases it with "down":
    // false.
    if (!down || down->get<bool>()) {
      w.input().Press(*key);
    } else {
      w.input().Release(*key);
    }
    return true;
  });
  script_.RegisterAction("tap", [this](World& w, const json& s) {
    const json* p = StepField(s, "tap");
    if (!p || !p->is_array() || p->size() != 2) return false;
    std::optional<float> x = AsFloat((*p)[0]), y = AsFloat((*p)[1]);
    if (!x || !y) return false;
    w.input().MovePointer({*x, *y});
    w.input().Press("Mouse0");
    tapRelease_ = true;  // released before the next frame (see Step)
    return true;
  });
  script_.RegisterAction("dump", [this](World& w, const json& s) {
    if (!s["dump"].is_string()) return false;
    return dumper_.WriteFile(w, s["dump"].get<std::string>());
  }, ScriptRunner::Phase::AfterFrame);
  // {"print": "player"}: one section of the dump (or "time"/"scene") as a line on the log.
  script_.RegisterAction("print", [this](World& w, const json& s) {
    if (!s["print"].is_string()) return false;
    std::string name = s["print"].get<std::string>();
    // Builds the whole dump just to pick one section, so frequent prints cost as much as full
    // dumps.
    json doc = dumper_.Build(w);
    if (!doc.contains(name)) {
      log::Warning("script: print: the dump has no section \"" + name + "\"");
      return false;
    }
    json out = doc[name];
    // "fields": [...] narrows an object section to the named members.
    if (s.contains("fields") && s["fields"].is_array() && out.is_object()) {
      json picked = json::object();
      for (const json& f : s["fields"]) {
        // Requested names that the section lacks are left out without a warning.
        if (f.is_string() && out.contains(f.get<std::string>())) picked[f.get<std::string>()] = out[f.get<std::string>()];
      }
      out = std::move(picked);
    }
    char t[32];
    std::snprintf(t, sizeof t, "[%7.2f s] ", w.time().time);
    log::Info(std::string(t) + name + " " + out.dump());
    return true;
  }, ScriptRunner::Phase::AfterFrame);
  script_.RegisterAction("say", [](World& w, const json& s) {
    if (!s["say"].is_string()) return false;
    char t[32];
    std::snprintf(t, sizeof t, "[%7.2f s] ", w.time().time);
    log::Info(std::string(t) + s["say"].get<std::string>());
    return true;
  }, ScriptRunner::Phase::AfterFrame);
  script_.RegisterAction("screenshot", [this](World&, const json& s) {
    if (!s["screenshot"].is_string()) return false;
    if (!frontend_) {
      log::Warning("script: screenshot needs a window; none is open (headless run)");
      return false;
    }
    return frontend_->Screenshot(s["screenshot"].get<std::string>());
  }, ScriptRunner::Phase::AfterFrame);
  script_.RegisterAction("quit", [this](World&, const json&) {
    quit_ = true;
    return true;
  }, ScriptRunner::Phase::AfterFrame);
}

// The order matters: input is gathered from the window and then the script before the world's
// frame uses it, and the later script phase sees the finished, rendered frame.
void App::Step(float dt) {
  Input& in = world_.input();
  in.BeginFrame();
  // A scripted tap is one frame down, then up.
  if (tapRelease_) {
    in.Release("Mouse0");
    tapRelease_ = false;
  }
  if (frontend_ && !frontend_->PollEvents(world_)) quit_ = true;
  // Uses the time this frame is heading for: at time 2.00 with dt 0.02, the runner is given 2.02,
  // so input due at 2.01 is not a frame late.
  script_.RunDue(world_, world_.time().time + dt, ScriptRunner::Phase::BeforeFrame);
  world_.Frame(dt);
  if (frontend_) frontend_->Render(world_);
  script_.RunDue(world_, world_.time().time, ScriptRunner::Phase::AfterFrame);
  if (world_.quitRequested()) quit_ = true;
}

int App::Run() {
  if (!options_.scriptPath.empty()) {
    std::string err;
    if (!script_.Load(options_.scriptPath, &err)) {
      log::Error("script: " + err);
      return 1;
    }
    // Seeding comes before the start-up steps and the scene load, so random draws in either follow
    // the script's seed.
    world_.random().Seed(script_.script().seed);
    script_.RunStartupSteps(world_);
  }
  if (!world_.LoadSceneNow(options_.startScene)) return 1;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto next = last;
  while (!quit_ && !stop_) {
    float dt = options_.frameTime;
    if (frontend_ && !options_.headless) {
      auto now = Clock::now();
      // A 2 s stall becomes one 0.1 s frame and the rest is dropped; the lower bound keeps dt
      // above zero.
      dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0005f, 0.1f);
      last = now;
    }
    Step(dt);
    if (options_.maxSeconds > 0 && world_.time().time >= options_.maxSeconds) break;
    if (options_.realtime && options_.headless) {
      // The deadline advances from the previous deadline, not from now, so small oversleeps do not
      // add up. A loop less than 250 ms late skips sleeping until it has caught up.
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.frameTime));
      auto now = Clock::now();
      if (next > now) {
        std::this_thread::sleep_until(next);
      } else if (now - next > std::chrono::milliseconds(250)) {
        next = now;  // fell far behind: do not try to catch up in a burst
      }
    }
  }
  return exitCode_;
}

}  // namespace engine
