// game: the open-city game. A window with the "Menu" scene by default; --headless runs without one
// (tests, bots, the demo), --server is the dedicated server. Exit codes: 0 done, 1 cannot start
// (settings, data directory, script), 2 bad command line, 3 cannot listen or connect, 4 a headless
// client's server refused it, never answered or went away.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
  bool realtime = false, unpaced = false;
  cli.add_flag("--headless", opt.headless, "Run without a window (chosen by itself when there is no display)");
  cli.add_flag("--server", opt.server, "Dedicated server (headless, hosts up to --max-players)");
  cli.add_flag("--auto-register", opt.autoRegister, "Start serving at once and register with the master server");
  cli.add_option("--config", opt.configPath, "Settings file (JSON) over the built-in defaults (default: none)");
  cli.add_option("--data-dir", opt.dataDir,
                 "Where the saved preferences live (default: the settings' prefs.dataDir, else "
                 "$XDG_DATA_HOME/opencity or ~/.local/share/opencity)");
  cli.add_flag("--in-memory-prefs", opt.inMemoryPrefs,
               "Play on without saving when the data directory cannot be written (default: exit)");
  cli.add_option("--script", appOpt.scriptPath, "Automation script (JSON), see docs/automation.md");
  cli.add_option("--offline", opt.offlineName, "Start the offline game at once under this player name");
  cli.add_option("--connect", opt.connect, "Join the game server at HOST:PORT");
  cli.add_option("--name", opt.playerName, "Player name for --connect (default: Player)");
  CLI::Option* portOpt =
      cli.add_option("--port", opt.port, "Dedicated server port, 0 picks a free one (default: server.port, 23)");
  cli.add_option("--max-players", opt.maxPlayers, "Connection limit of a dedicated server, 1..50 (default: server.maxPlayers, 50)");
  cli.add_option("--build-version", opt.buildVersion, "Application version (default: the settings' application.version)");
  cli.add_option("--master", opt.master, "Master server HOST:PORT (default: the settings' masterServer)");
  cli.add_option("--server-name", opt.serverName, "Name a dedicated server registers under (default: server.name)");
  cli.add_option("--clock", opt.clock,
                 "Start the local clock at \"YYYY-MM-DD HH:MM:SS\", for tests (default: the settings' platform.clock, "
                 "else the system clock)");
  cli.add_option("--seed", seed, "Seed of the random generator; a script's seed wins (default: 1)");
  cli.add_option("--frame-time", appOpt.frameTime, "Headless frame step in seconds, (0, 0.25] (default: 1/60)");
  cli.add_option("--max-seconds", appOpt.maxSeconds, "Stop after this many game seconds (default: 0, no limit)");
  cli.add_flag("--realtime", realtime,
               "Pace headless frames to the wall clock (default for --server and --connect)");
  cli.add_flag("--unpaced", unpaced,
               "Run headless frames as fast as the machine allows (default for scripted offline runs)");
  CLI11_PARSE(cli, argc, argv);

  if (realtime && unpaced) {
    engine::log::Error("--realtime and --unpaced exclude each other");
    return 2;
  }
  if (portOpt->count() > 0 && (opt.port < 0 || opt.port > 65535)) {
    engine::log::Error("--port must be from 0 to 65535 (0 picks a free one), not " + std::to_string(opt.port));
    return 2;
  }
  if (cli.count("--max-players") > 0 && (opt.maxPlayers < 1 || opt.maxPlayers > 50)) {
    engine::log::Error("--max-players must be from 1 to 50, not " + std::to_string(opt.maxPlayers));
    return 2;
  }
  if (opt.server) opt.headless = true;
  if (!opt.headless && !HasDisplay()) {
    engine::log::Info("no display found: running headless");
    opt.headless = true;
  }
  appOpt.headless = opt.headless;
  // A joined client shares a clock with its server and other players: it keeps the wall clock's
  // pace unless told otherwise. Offline scripts run unpaced to finish quickly.
  const bool pacedByDefault = opt.server || !opt.connect.empty();
  appOpt.realtime = realtime || (pacedByDefault && !unpaced);
  if (appOpt.frameTime <= 0 || appOpt.frameTime > 0.25f) {
    engine::log::Error("--frame-time must be in (0, 0.25]");
    return 2;
  }
  if (opt.headless && !opt.server && opt.connect.empty() && opt.offlineName.empty() && appOpt.scriptPath.empty()) {
    char until[64] = "until interrupted (Ctrl-C)";
    if (appOpt.maxSeconds > 0) std::snprintf(until, sizeof until, "for %g game seconds", appOpt.maxSeconds);
    engine::log::Info(std::string("headless with nothing to do (no --script, --connect, --offline or --server): "
                                  "showing the menu ") + until);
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
