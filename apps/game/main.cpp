// game: the open-city game. A window with the "Menu" scene by default; --headless runs without one
// (tests, bots, the demo), --server is the dedicated server. Exit codes: 0 done, 1 cannot start
// (settings, data directory, script), 2 bad command line, 3 cannot listen or connect, 4 a headless
// client's server refused it, never answered or went away.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/boot/game_boot.h"
#include "apps/game/command_line.h"
#include "apps/game/window.h"

namespace {
// Set just before the handlers are installed and cleared as soon as Run returns, so a signal that
// comes while main is winding down finds null and does nothing.
engine::App* g_app = nullptr;
// Runs in signal context: keep it to asking the app to stop, with no logging or allocation here.
void OnSignal(int) {
  if (g_app) g_app->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (int rc = ParseCommandLine(argc, argv, line, std::cout, std::cerr); rc >= 0) return rc;
  game::GameOptions& opt = line.game;
  engine::AppOptions& appOpt = line.app;
  const uint64_t seed = line.seed;
  const bool realtime = line.realtime, unpaced = line.unpaced;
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
