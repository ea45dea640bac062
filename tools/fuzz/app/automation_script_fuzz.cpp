// Any bytes as an automation script (--script), parsed and played headless on the game's real
// menu scene with the program shell's actions (key, tap, print, say, quit, ...) and the game's
// (prefs, press, hold, release, type, joystick, slider, select), for up to ten game seconds.
// A "dump" step builds the whole dump but writes no file, so that no input writes where it likes.
// Checked: nothing crashes; a script that parses keeps its steps in time order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/settings/settings.h"
#include "engine/ui/event_system.h"
#include "game/boot/script_actions.h"
#include "game/content/content.h"
#include "game/foundation/player_prefs.h"
#include "game/online/ads_install.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::log::SetQuiet(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  engine::World world;
  game::ScopedPlayerPrefs prefs(world, *store);
  engine::AnimationSystem::Install(world);
  engine::PhysicsSystem::Of(world);
  engine::EventSystem::Install(world);
  game::InstallAds(world, engine::Settings::Defaults());
  world.RegisterScene("Menu", game::BuildMenuScene);
  world.RegisterScene("Map", [](engine::World&) {});

  engine::AppOptions options;
  options.frameTime = 0.1f;
  engine::App app(world, options);
  game::InstallPrefsAutomation(app);
  game::InstallUiAutomation(app);
  app.script().RegisterAction(
      "dump",
      [&app](engine::World& w, const nlohmann::json& s) {
        if (!s["dump"].is_string()) return false;
        (void)app.dumper().Build(w).dump();
        return true;
      },
      engine::ScriptRunner::Phase::AfterFrame);

  std::string error;
  if (!app.script().LoadText(text, &error)) {
    Check(!error.empty());
    return 0;
  }
  const auto& steps = app.script().script().steps;
  for (size_t i = 1; i < steps.size(); ++i) Check(steps[i - 1].at <= steps[i].at);
  world.random().Seed(app.script().script().seed);
  app.script().RunStartupSteps(world);
  if (!world.LoadSceneNow(0)) return 0;
  for (int i = 0; i < 100 && !app.script().Finished(); ++i) app.Step(options.frameTime);
  return 0;
}
