#include "game/boot/game_boot.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/event_system.h"
#include "game/boot/script_actions.h"
#include "game/content/content.h"
#include "game/foundation/player_prefs.h"

namespace game {

Game::Game() = default;

Game::~Game() {
  if (PlayerPrefs::Bound() == prefs_.get()) PlayerPrefs::Bind(nullptr);
}

bool Game::Install(engine::World& world, engine::App& app, const GameOptions& options) {
  settings_ = engine::LoadSettings(options.configPath);

  engine::PrefsOptions prefsOptions;
  prefsOptions.syncEveryWrite = settings_.GetBool("prefs.syncEveryWrite", false);
  auto dir = engine::ChooseDataDir(options.dataDir, settings_.GetString("prefs.dataDir", ""));
  prefs_ = engine::PrefsStore::Open(dir, prefsOptions);
  PlayerPrefs::Bind(prefs_.get());

  engine::EventSystem::Install(world);
  InstallPrefsAutomation(app);
  InstallUiAutomation(app);
  RegisterScenes(world);
  return true;
}

}  // namespace game
