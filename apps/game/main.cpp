// game: the open-city game. A window with the "Menu" scene by default; --headless runs without one
// (tests, bots, the demo), --server is the dedicated server.
#include <csignal>
#include <cstdlib>
#include <memory>

#include <CLI/CLI.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/boot/game_boot.h"
#include "apps/game/window.h"

namespace {
engine::App* g_app = nullptr;
void OnSignal(int) {
  if (g_app) g_app->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Open-city action game"};
  game::GameOptions opt;
  engine::AppOptions appOpt;
  uint64_t seed = 1;
  bool realtime = false;
  cli.add_flag("--headless", opt.headless, "Run without a window");
  cli.add_flag("--server", opt.server, "Dedicated server (headless, hosts up to --max-players)");
  cli.add_flag("--auto-register", opt.autoRegister, "Start serving at once and register with the master server");
  cli.add_option("--config", opt.configPath, "Settings file (JSON) over the built-in defaults");
  cli.add_option("--data-dir", opt.dataDir, "Where the saved preferences live");
  cli.add_option("--script", appOpt.scriptPath, "Automation script (JSON), see docs/automation.md");
  cli.add_option("--offline", opt.offlineName, "Start the offline game at once under this player name");
  cli.add_option("--connect", opt.connect, "Join the game server at HOST:PORT");
  cli.add_option("--name", opt.playerName, "Player name for --connect");
  cli.add_option("--port", opt.port, "Game server port");
  cli.add_option("--max-players", opt.maxPlayers, "Connection limit of a dedicated server");
  cli.add_option("--build-version", opt.buildVersion, "Application version (default: the settings' application.version)");
  cli.add_option("--master", opt.master, "Master server HOST:PORT (default: the settings' masterServer)");
  cli.add_option("--server-name", opt.serverName, "Name a dedicated server registers under (default: server.name)");
  cli.add_option("--seed", seed, "Seed of the random generator (a script's seed wins)");
  cli.add_option("--frame-time", appOpt.frameTime, "Headless frame step in seconds");
  cli.add_option("--max-seconds", appOpt.maxSeconds, "Stop after this many game seconds");
  cli.add_flag("--realtime", realtime, "Pace headless frames to the wall clock");
  CLI11_PARSE(cli, argc, argv);

  if (opt.server) opt.headless = true;
  if (!opt.headless && !HasDisplay()) {
    engine::log::Info("no display found: running headless");
    opt.headless = true;
  }
  appOpt.headless = opt.headless;
  appOpt.realtime = realtime || opt.server;
  if (appOpt.frameTime <= 0 || appOpt.frameTime > 0.25f) {
    engine::log::Error("--frame-time must be in (0, 0.25]");
    return 2;
  }

  game::Game game;  // outlives the world: components save preferences while they are destroyed
  engine::World world(seed);
  engine::App app(world, appOpt);
  if (!game.Install(world, app, opt)) return 1;
  if (!opt.headless) {
    auto frontend = CreateWindow(game.settings());
    if (frontend) {
      app.SetFrontend(std::move(frontend));
    } else {
      engine::log::Warning("could not open a window: running headless");
    }
  }

  g_app = &app;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  int rc = app.Run();
  g_app = nullptr;
  return rc;
}
