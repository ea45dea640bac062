// master-server: the lobby program. Runs NetworkMasterServer in a frame loop, draws its status on
// the terminal, restarts the listener on a "reset" line or SIGHUP, and stops on SIGINT/SIGTERM.
// It keeps nothing on disk.
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/master-server/settings.h"
#include "apps/master-server/terminal_view.h"
#include "engine/core/log.h"
#include "engine/net/socket_options.h"
#include "game/lobby/network_master_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_reset = 0;

void OnStop(int) { g_stop = 1; }
void OnHangUp(int) { g_reset = 1; }

void InstallSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStop;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = OnHangUp;
  sigaction(SIGHUP, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &sa, nullptr);
}

// Reads whole lines from stdin without blocking; stops watching it at end of file.
class StdinLines {
 public:
  // Waits up to `timeoutMs` for input on stdin or for a datagram on `socket` (the frame's sleep,
  // cut short by traffic) and returns the complete lines read.
  std::vector<std::string> Poll(int timeoutMs, int socket) {
    std::vector<std::string> lines;
    const int fds[2] = {closed_ ? -1 : STDIN_FILENO, socket};
    if (engine::net::WaitReadable(fds, timeoutMs) != 0) return lines;
    char buf[512];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      closed_ = true;
      return lines;
    }
    pending_.append(buf, static_cast<size_t>(n));
    size_t pos;
    while ((pos = pending_.find('\n')) != std::string::npos) {
      std::string line = pending_.substr(0, pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      pending_.erase(0, pos + 1);
    }
    if (pending_.size() > 4096) pending_.clear();  // no line is that long; drop the noise
    return lines;
  }

 private:
  bool closed_ = false;
  std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = app::ParseSettings(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) {
    std::fprintf(stderr, "master-server: %s\n%s", error.c_str(), app::UsageText());
    return 2;
  }
  const app::MasterServerSettings& settings = *parsed;
  if (settings.showHelp) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (!game::IsNumericIPv4(settings.bindAddress)) {
    std::fprintf(stderr, "master-server: --bind takes a numeric IPv4 address such as 0.0.0.0, not \"%s\"\n",
                 settings.bindAddress.c_str());
    return 2;
  }
  InstallSignals();

  bool interactive = isatty(STDOUT_FILENO) == 1;
  app::TerminalView view(interactive, settings.logLinesShown);
  int sink = -1;
  if (interactive) {
    // The screen shows the log; a copy on stderr would scroll it away.
    engine::log::SetQuiet(true);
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
  // The terminal shows the tail of the engine log; no copy of the whole log is kept in memory.
  server.TextServerInfo.reset();

  StdinLines input;
  auto start = std::chrono::steady_clock::now();
  double last = 0;
  while (!g_stop) {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.Update(now, static_cast<float>(now - last));
    last = now;
    view.Draw(server);
    for (const std::string& line : input.Poll(settings.frameMilliseconds, server.SocketHandle())) {
      if (line == "reset") g_reset = 1;
    }
    if (g_reset) {
      g_reset = 0;
      server.ResetServer();
    }
  }
  view.Draw(server, true);
  if (sink >= 0) engine::log::RemoveSink(sink);
  engine::log::SetQuiet(false);
  engine::log::Info("Master server stopped");
  return 0;
}
