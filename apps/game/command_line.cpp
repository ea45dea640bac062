/*
 * Turns the argument list into a CommandLine by binding each option to a field of out. CLI11
 * writes a field only when its option was given, so the defaults of the structs survive for the
 * rest. Parsing catches unknown options and values of the wrong type; the checks after it cover
 * ranges and combinations. The result is a number: main leaves at once on 0 or more and goes on
 * only with -1. After any other result out may be partly filled and must not be used.
 */
#include "apps/game/command_line.h"

#include <cmath>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/log.h"

int ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::ostream& outStream,
                     std::ostream& err) {
  CLI::App cli{"Open-city action game"};
  cli.add_flag("--headless", out.game.headless, "Run without a window (chosen by itself when there is no display)");
  cli.add_flag("--server", out.game.server, "Dedicated server (headless, hosts up to --max-players)");
  cli.add_flag("--auto-register", out.game.autoRegister, "Start serving at once and register with the master server");
  cli.add_option("--config", out.game.configPath, "Settings file (JSON) over the built-in defaults (default: none)");
  cli.add_option("--data-dir", out.game.dataDir,
                 "Where the saved preferences live (default: the settings' prefs.dataDir, else "
                 "$XDG_DATA_HOME/opencity or ~/.local/share/opencity)");
  cli.add_flag("--in-memory-prefs", out.game.inMemoryPrefs,
               "Play on without saving when the data directory cannot be written (default: exit)");
  cli.add_option("--script", out.app.scriptPath, "Automation script (JSON), see docs/automation.md");
  cli.add_option("--offline", out.game.offlineName, "Start the offline game at once under this player name");
  cli.add_option("--connect", out.game.connect, "Join the game server at HOST:PORT");
  cli.add_option("--name", out.game.playerName, "Player name for --connect (default: Player)");
  // Kept in a variable so that the range check below can ask whether the option was given; the
  // other checks look theirs up by name.
  CLI::Option* portOpt =
      cli.add_option("--port", out.game.port, "Dedicated server port, 0 picks a free one (default: server.port, 23)");
  cli.add_option("--max-players", out.game.maxPlayers, "Connection limit of a dedicated server, 1..50 (default: server.maxPlayers, 50)");
  cli.add_option("--build-version", out.game.buildVersion, "Application version (default: the settings' application.version)");
  cli.add_option("--master", out.game.master, "Master server HOST:PORT (default: the settings' masterServer)");
  cli.add_option("--server-name", out.game.serverName, "Name a dedicated server registers under (default: server.name)");
  cli.add_option("--clock", out.game.clock,
                 "Start the local clock at \"YYYY-MM-DD HH:MM:SS\", for tests (default: the settings' platform.clock, "
                 "else the system clock)");
  cli.add_option("--metrics-port", out.game.metricsPort,
                 "Serve /metrics and /healthz of a dedicated server on this port, 0 off (default: metrics.port, 0)");
  cli.add_option("--test-pause-file", out.game.testPauseFile)->group("");  // tests only: halt while the file exists
  cli.add_option("--seed", out.seed, "Seed of the random generator; a script's seed wins (default: 1)");
  cli.add_option("--frame-time", out.app.frameTime, "Headless frame step in seconds, (0, 0.25] (default: 1/60)");
  cli.add_option("--max-seconds", out.app.maxSeconds, "Stop after this many game seconds (default: 0, no limit)");
  // The two pacing flags are only recorded here. main picks the default when neither is set,
  // because it depends on --server and --connect.
  cli.add_flag("--realtime", out.realtime,
               "Pace headless frames to the wall clock (default for --server and --connect)");
  cli.add_flag("--unpaced", out.unpaced,
               "Run headless frames as fast as the machine allows (default for scripted offline runs)");
  try {
    // A value such as "--port abc" cannot be converted and ends in the catch block. "--port 70000"
    // is a valid integer, so it passes here and is stopped by the range check further down.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help is a ParseError too (exit code 0); every real mistake is the program's code 2.
    const int rc = cli.exit(e, outStream, err);
    return rc == 0 ? 0 : 2;
  }

  // main works out the pace as realtime or (default and not unpaced), so with both flags
  // --realtime would silently win. The contradiction is refused instead.
  if (out.realtime && out.unpaced) {
    engine::log::Error("--realtime and --unpaced exclude each other");
    return 2;
  }
  // Checked only when the option was given, so the field's own default reaches the game as it is,
  // whatever its value.
  if (portOpt->count() > 0 && (out.game.port < 0 || out.game.port > 65535)) {
    engine::log::Error("--port must be from 0 to 65535 (0 picks a free one), not " + std::to_string(out.game.port));
    return 2;
  }
  if (cli.count("--max-players") > 0 && (out.game.maxPlayers < 1 || out.game.maxPlayers > 50)) {
    engine::log::Error("--max-players must be from 1 to 50, not " + std::to_string(out.game.maxPlayers));
    return 2;
  }
  // 0 is in range but means off here, unlike --port, where 0 asks for a free port.
  if (cli.count("--metrics-port") > 0 && (out.game.metricsPort < 0 || out.game.metricsPort > 65535)) {
    engine::log::Error("--metrics-port must be from 0 (off) to 65535, not " + std::to_string(out.game.metricsPort));
    return 2;
  }
  // A frame time or a time limit that is not a number would pass every comparison below.
  if (!(out.app.frameTime > 0 && out.app.frameTime <= 0.25f)) {
    engine::log::Error("--frame-time must be in (0, 0.25]");
    return 2;
  }
  // Infinity is refused as well as a negative number: 0 is the one way to ask for no limit.
  if (!std::isfinite(out.app.maxSeconds) || out.app.maxSeconds < 0) {
    engine::log::Error("--max-seconds must be 0 (no limit) or a positive number of game seconds");
    return 2;
  }
  // Negative because 0 and above are exit codes to main.
  return -1;
}
