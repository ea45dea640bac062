/*
 * Builds a ready-to-run game inside an engine world from the launch options and the settings file.
 * `Install` loads settings first, since nearly all later steps read them, then opens the
 * preferences store, adds the engine systems, registers dumps, automation and content, and ends
 * with the network manager and, for a server, its console and operations hooks. `InstallLobby` and
 * `InstallNetworkMenager` are its two larger steps and turn options and settings into fields on
 * world objects. Where both sources give a value, the launch option wins. A step that fails logs
 * its reason and makes `Install` return false, with the earlier steps' work left in the world.
 */
#include "game/boot/game_boot.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "engine/visual/render_settings.h"
#include "engine/ui/event_system.h"
#include "game/boot/launch.h"
#include "game/boot/script_actions.h"
#include "game/boot/server_console.h"
#include "game/content/car_templates.h"
#include "game/content/content.h"
#include "game/content/content_dump.h"
#include "game/content/mission_content.h"
#include "game/character/player_controller_dump.h"
#include "game/content/player_template.h"
#include "game/content/vehicle_effects.h"
#include "game/content/shop_content.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/build_version.h"
#include "game/foundation/player_prefs.h"
#include "game/lobby/lobby_dump.h"
#include "game/lobby/network_master_client.h"
#include "game/missions/missions_dump.h"
#include "game/missions/missions_switch.h"
#include "game/net/car_spawner.h"
#include "game/net/manager/network_menager.h"
#include "game/net/manager/net_automation.h"
#include "game/net/manager/net_links.h"
#include "game/net/ops/server_ops.h"
#include "game/online/ads_install.h"
#include "game/online/gdpr_policy.h"
#include "game/shop/shop_dump.h"
#include "game/ui/interface_dump.h"
#include "game/ui/interface_install.h"
#include "game/boot/online_links.h"
#include "game/online/online_install.h"
#include "engine/platform/platform.h"

namespace game {

Game::Game() = default;

// The binding lives in the World, which is gone by now.
Game::~Game() = default;

// Checks the file before `LoadSettings` sees it, so that a mistyped path or broken JSON stops the
// start with a message. An empty file fails to parse and is refused, and so is valid JSON of
// another kind, such as `[1]`. `error` is written only when the result is false.
bool ConfigFileUsable(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "--config: cannot read \"" + path + "\"";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, a syntax error comes back as a discarded value, which the next
  // test catches. Comments in the file are accepted.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false, /*ignore_comments=*/true);
  if (j.is_discarded() || !j.is_object()) {
    error = "--config: \"" + path + "\" is not a JSON object";
    return false;
  }
  return true;
}

bool Game::Install(engine::World& world, engine::App& app, const GameOptions& options) {
  std::string configError;
  // An empty path means no file was asked for, so the check is skipped and `LoadSettings` gets the
  // empty path.
  if (!options.configPath.empty() && !ConfigFileUsable(options.configPath, configError)) {
    engine::log::Error(configError);
    return false;
  }
  settings_ = engine::LoadSettings(options.configPath);

  engine::PrefsOptions prefsOptions;
  prefsOptions.syncEveryWrite = settings_.GetBool("prefs.syncEveryWrite", false);
  auto dir = engine::ChooseDataDir(options.dataDir, settings_.GetString("prefs.dataDir", ""));
  prefs_ = engine::PrefsStore::Open(dir, prefsOptions);
  // A store that cannot write is accepted only when the run asked for in-memory preferences;
  // otherwise progress would be lost without notice.
  if (!prefs_->Persistent() && !options.inMemoryPrefs) {
    engine::log::Error("the data directory \"" + dir.string() +
                       "\" cannot be written; give another --data-dir, or --in-memory-prefs to play without saving");
    return false;
  }
  // The world receives a raw pointer while `prefs_` stays with this object, so the `Game` must
  // outlive the world.
  PlayerPrefs::Of(world).Bind(prefs_.get());
  BuildVersion::Of(world).version =
      options.buildVersion.empty() ? settings_.GetString("application.version", "1.0") : options.buildVersion;

  // Engine systems, in the order their frame hooks should run within a phase.
  engine::EventSystem::Install(world);
  engine::PhysicsSystem::Of(world);
  engine::AnimationSystem::Install(world);
  engine::AudioSystem::Install(world);
  // Headless, no picture is ever made: what only shapes the picture may rest.
  if (options.headless) engine::RenderSettings::Of(world).drawn = false;
  InstallPrefsAutomation(app);
  InstallUiAutomation(app);
  InstallPlayerDump(app);
  InstallContentDump(app);
  InstallMissionsDump(app);
  InstallInterface(world, settings_);
  InstallAds(world, settings_);
  app.dumper().AddSection("interface", [](engine::World& w) {
    nlohmann::json j = InterfaceDump(w);
    // The consent dialog lives in game/online, above the interface: its page joins the menu here.
    nlohmann::json consent = ConsentDump(w);
    // The page is added only when the menu already has content. Without a menu, `j["menu"]` yields
    // null, which counts as empty.
    if (!consent.is_null() && !j["menu"].empty()) j["menu"]["consent"] = consent;
    return j;
  });
  InstallNetAutomation(app);
  InstallLobbyAutomation(app);
  if (!InstallLobby(world, options)) return false;
  InstallShopDump(app);
  engine::Platform::Install(world, settings_);
  // The start time can be set only once `Platform` is installed, and it is set before the online
  // services so that they are installed under the chosen clock.
  if (!options.clock.empty()) {
    engine::LocalTime start;
    if (!engine::ParseLocalTime(options.clock, &start)) {
      engine::log::Error("--clock wants \"YYYY-MM-DD HH:MM:SS\", got \"" + options.clock + "\"");
      return false;
    }
    engine::Platform::Of(world).SetNow(start);
  }
  InstallOnline(world, settings_);
  InstallOnlineAutomation(app);
  RegisterScenes(world);
  RegisterPlayerTemplate(world);
  RegisterWeaponContent(world);
  RegisterVehicleEffects(world);
  RegisterMissionTemplates(world);
  RegisterShopContent(world);
  RegisterCarTemplates(world);
  // Values below 1 are raised to 1, so a setting of 0 or -3 still allows one car per connection.
  CarSpawner::Of(world).maxCarsPerConnection = std::max(1, settings_.GetInt("server.carsPerConnection", 1));
  if (!InstallNetworkMenager(world, app, options)) return false;
  if (options.server) {
    // The console gets the data directory only if it is writable, and an empty path otherwise. The
    // last flag tells it whether the player limit came from the launch options.
    ServerConsole::Of(world).Install(
        app, {prefs_->Persistent() ? dir : std::filesystem::path(), STDIN_FILENO, options.configPath, options.maxPlayers > 0});
  }
  // A run that is not a server succeeds here without touching the server operations.
  return !options.server || InstallServerOps(app, settings_, {options.metricsPort, options.testPauseFile});
}

// Most settings fall back to the value the lobby already holds, so its own defaults survive
// missing keys. This runs before `Platform` is installed, which works because `wallClock` looks
// the platform up at each call; it must not be called earlier, nor after the world is gone.
bool Game::InstallLobby(engine::World& world, const GameOptions& options) {
  LobbySettings& lobby = LobbySettings::Of(world);
  lobby.masterAddress = settings_.GetString("masterServer.address", lobby.masterAddress);
  lobby.masterPort = settings_.GetInt("masterServer.port", lobby.masterPort);
  lobby.testLocalHost = settings_.GetBool("masterServer.testLocalHost", false);
  lobby.reconnectSeconds = settings_.GetFloat("masterServer.reconnectSeconds", lobby.reconnectSeconds);
  lobby.refreshSeconds = settings_.GetFloat("masterServer.refreshSeconds", lobby.refreshSeconds);
  lobby.serverName = options.serverName.empty() ? settings_.GetString("server.name", lobby.serverName)
                                                : options.serverName;
  lobby.automaticRegistration = options.server && options.autoRegister;
  // The host cache ages by the platform's clock, so a run started at another time sees its age.
  lobby.wallClock = [&world] { return engine::Platform::Of(world).NowSeconds(); };
  // Parsed last so that the option replaces both the address and the port taken from the settings.
  if (!options.master.empty() && !ParseHostPort(options.master, &lobby.masterAddress, &lobby.masterPort)) {
    engine::log::Error("--master wants HOST:PORT, got \"" + options.master + "\"");
    return false;
  }
  return true;
}

bool Game::InstallNetworkMenager(engine::World& world, engine::App& app, const GameOptions& options) {
  // The manager's object survives every scene load (NetworkManager::Awake marks it).
  engine::GameObject* obj = world.CreateObject("NetMenager");
  auto* m = obj->AddComponent<NetworkMenager>();
  m->onlineScene = "Map";
  m->playerPrefab = "PrefPlayer/Player";
  for (const std::string& car : CarTemplatePaths()) m->spawnPrefabs.push_back(car);
  m->onHudBound = CopyStartupHostPlay;
  m->switchMissionsOff = SwitchMissionsOff;
  InstallNetLinks(world, *m);
  InstallOnlineLinks(world, *m);
  m->Server = options.server;
  // Headless, nobody can press the server panel's button: a dedicated server starts by itself.
  m->AutomaticRegistration = options.server && (options.autoRegister || options.headless);
  // Any port from 0 up counts as given, so 0 is kept, while a negative one defers to the settings.
  m->automaticPort = options.port >= 0 ? options.port : settings_.GetInt("server.port", 23);
  // Here 0 means not given: an option of 0 uses the settings, or 50 without them. A 0 in the
  // settings is kept and fails the range check below, which also applies to runs that are not
  // servers.
  m->automaticLimit = options.maxPlayers > 0 ? options.maxPlayers : settings_.GetInt("server.maxPlayers", 50);
  if (m->automaticLimit < 1 || m->automaticLimit > 50) {
    engine::log::Error("the player limit must be from 1 to 50, not " + std::to_string(m->automaticLimit));
    return false;
  }
  if (m->automaticPort < 0 || m->automaticPort > 65535) {
    engine::log::Error("the server port must be from 0 to 65535, not " + std::to_string(m->automaticPort));
    return false;
  }
  m->serverBindAddress = settings_.GetString("server.bindAddress", "0.0.0.0");
  m->maxConnectionsPerAddress = settings_.GetInt("server.maxConnectionsPerAddress", 4);
  auto* launch = obj->AddComponent<Launch>();
  launch->app = &app;
  // Offline play takes precedence: with an offline name set, the connect address is not even
  // parsed. With neither, `Launch` keeps its default mode.
  if (!options.offlineName.empty()) {
    launch->mode = Launch::Mode::Offline;
    launch->name = options.offlineName;
  } else if (!options.connect.empty()) {
    if (!ParseHostPort(options.connect, &launch->host, &launch->port)) {
      engine::log::Error("--connect wants HOST:PORT, got \"" + options.connect + "\"");
      return false;
    }
    launch->mode = Launch::Mode::Join;
    // A joined run without a window is marked to end when its server is lost.
    launch->exitWhenServerLost = options.headless;
    launch->name = options.playerName.empty() ? std::string("Player") : options.playerName;
  }
  return true;
}

}  // namespace game
