// master-server: the lobby program. Runs NetworkMasterServer in a frame loop, draws its status on
// the terminal, restarts the listener on SIGHUP, and stops on SIGINT/SIGTERM. Its console (terminal
// lines and the control socket) runs the commands of master_console.h; the bans, the console's
// audit log and its socket live in the data directory.
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "apps/master-server/master_console.h"
#include "apps/master-server/master_metrics.h"
#include "apps/master-server/settings.h"
#include "apps/master-server/terminal_view.h"
#include "engine/console/admin_console.h"
#include "engine/core/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/net/net_server.h"
#include "engine/net/socket_options.h"
#include "game/lobby/network_master_server.h"

namespace {

// The signal handlers and the console commands only set these flags; the frame loop does the work.
// volatile sig_atomic_t is a type that a handler may write while the loop reads it.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_reset = 0;

void OnStop(int) { g_stop = 1; }
void OnHangUp(int) { g_reset = 1; }

void InstallSignals() {
  // One zeroed struct serves all four calls, with only the handler swapped between them. Its flags
  // stay 0, so SA_RESTART is not set.
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStop;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = OnHangUp;
  sigaction(SIGHUP, &sa, nullptr);
  // Writing to a pipe or socket whose reader has gone then fails with an error instead of ending
  // the process.
  sa.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = app::ParseSettings(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) {
    std::fprintf(stderr, "master-server: %s\n%s", error.c_str(), app::UsageText());
    return 2;
  }
  // A reference, not a copy: the loop and the console's reload must work on the same object.
  app::MasterServerSettings& settings = *parsed;  // the console's reload changes it
  if (settings.showHelp) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  // Checked after the merge, so it covers an address from the settings file as well as one from
  // --bind.
  if (!game::IsNumericIPv4(settings.bindAddress)) {
    std::fprintf(stderr, "master-server: --bind takes a numeric IPv4 address such as 0.0.0.0, not \"%s\"\n",
                 settings.bindAddress.c_str());
    return 2;
  }
  app::MasterMetrics metrics;
  // With the metrics port at 0, Start returns true without opening anything, so only a failed bind
  // ends the program here.
  if (std::string why; !metrics.Start(settings.metricsBindAddress, settings.metricsPort, &why)) {
    std::fprintf(stderr, "master-server: %s\n", why.c_str());
    return 1;
  }
  InstallSignals();

  bool interactive = isatty(STDOUT_FILENO) == 1;
  app::TerminalView view(interactive, settings.logLinesShown);
  int sink = -1;
  if (interactive) {
    // The screen shows the log; a copy on stderr would scroll it away.
    engine::log::SetQuiet(true);
    // The sink holds a reference to view, so it is taken out again after the loop, before view is
    // destroyed.
    sink = engine::log::AddSink([&view](engine::log::Level level, std::string_view line) {
      const char* prefix = level == engine::log::Level::Warning ? "warning: "
                           : level == engine::log::Level::Error ? "error: "
                                                                : "";
      view.AddLogLine(std::string(prefix) + std::string(line));
    });
  }

  game::NetworkMasterServer server(settings.port, settings.bindAddress);
  server.hostCheckDelay = settings.hostCheckDelaySeconds;
  server.hostCheckInterval = settings.hostCheckIntervalSeconds;
  server.maxConnections = settings.maxConnections;
  server.maxHostsPerConnection = settings.maxHostsPerConnection;
  server.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
  server.requestsPerSecond = settings.requestsPerSecond;
  server.requestBurst = settings.requestBurst;
  // The terminal shows the tail of the engine log; no copy of the whole log is kept in memory.
  server.TextServerInfo.reset();

  std::filesystem::path dataDir =
      settings.dataDir.empty() ? engine::DefaultDataDir() / "master-server" : std::filesystem::path(settings.dataDir);
  std::error_code ec;
  // The error code overload does not throw. Its result is not looked at: opening the ban list next
  // decides whether the directory can be used.
  std::filesystem::create_directories(dataDir, ec);
  auto bans = engine::console::BanList::Open(dataDir / engine::console::kBanListName, error);
  if (!bans) {
    engine::log::SetQuiet(false);
    std::fprintf(stderr, "master-server: the data directory \"%s\" cannot be used (%s); give another --data-dir\n",
                 dataDir.c_str(), error.c_str());
    return 1;
  }
  // The filter returns true for an address that is not banned. It reads the time at each call, so
  // a ban is judged at the moment of asking and not at startup.
  server.Listener()->SetAddressFilter(
      [&bans](const std::string& address) { return !bans->IsBanned(address, std::time(nullptr)); });
  engine::console::AdminConsole console;
  // reset and quit set the same flags as SIGHUP and SIGINT, so a command never restarts the
  // listener from inside its own handler.
  app::AddMasterCommands(console.commands(), {&server, bans.get(), &settings, [] { return std::time(nullptr); },
                                              [] { g_reset = 1; }, [] { g_stop = 1; }});
  if (interactive) {
    console.terminalOut = [&view](const std::string& reply) {
      size_t from = 0, nl;
      // Cuts the reply at its newlines and skips empty lines. For "a", an empty line and "b", from
      // moves 0, 2, 3, 5 and two lines reach the view.
      while ((nl = reply.find('\n', from)) != std::string::npos) {
        if (nl > from) view.AddLogLine(reply.substr(from, nl - from));
        from = nl + 1;
      }
    };
  }
  console.Open({dataDir, STDIN_FILENO});

  // The steady clock keeps the probe timings clear of changes to the system time. Update gets the
  // seconds since this point and the step since the last pass: passes at 1.50 and 1.51 give a step
  // of 0.01.
  auto start = std::chrono::steady_clock::now();
  double last = 0;
  while (!g_stop) {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.Update(now, static_cast<float>(now - last));
    last = now;
    view.Draw(server);
    metrics.Frame(server);
    console.Poll();
    // The frame's sleep, cut short by traffic.
    const int fds[1] = {server.SocketHandle()};
    // Only the lobby socket is in the list, so a typed console command does not cut the wait short
    // and is seen at the next Poll. The handle is fetched on each pass because a reset restarts
    // the listener.
    engine::net::WaitReadable(fds, settings.frameMilliseconds);
    if (g_reset) {
      // Cleared before the restart: a SIGHUP that arrives during ResetServer sets the flag again
      // and leads to another restart on the next pass, where clearing it afterwards would lose the
      // request.
      g_reset = 0;
      server.ResetServer();
    }
  }
  view.Draw(server, true);
  // After the last drawing the sink goes first and quiet mode second, so the closing message goes
  // to the normal log output and not to the view. sink is still -1 when stdout is no terminal.
  if (sink >= 0) engine::log::RemoveSink(sink);
  engine::log::SetQuiet(false);
  engine::log::Info("Master server stopped after sending " + std::to_string(server.DatagramsSent()) + " datagrams");
  return 0;
}
