#pragma once
// TerminalView: draws the master server's status line, host list and event log on the terminal.
//
// On a terminal the screen is redrawn in place, at most ten times a second and only when
// something changed. Otherwise (a pipe or a file) each change is printed once as plain lines:
// the status when it changes, the host list when it changes; the event log itself reaches
// stderr through the engine log.
//
// Host names and addresses come from the network: control characters (terminal escapes, bells,
// newlines inside a name) are shown as '?' so a registration cannot drive the operator's terminal.
#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace game {
class NetworkMasterServer;
}

namespace app {

std::string SanitizeForTerminal(std::string_view text, bool keepNewlines);

class TerminalView {
 public:
  TerminalView(bool interactive, int logLines);
  ~TerminalView();

  // Keeps the last lines of the log for the screen.
  void AddLogLine(std::string_view line);
  void Draw(const game::NetworkMasterServer& server, bool force = false);

 private:
  void DrawScreen(const game::NetworkMasterServer& server);
  void DrawLines(const game::NetworkMasterServer& server);

  bool interactive_;
  size_t logLines_;
  std::deque<std::string> log_;
  bool logChanged_ = true;
  std::string lastStatus_, lastHosts_;
  bool lastButton_ = false;
  bool drawnOnce_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace app
