#pragma once
// ServerConsole: the operator's console of a dedicated server (engine/console/admin_console.h):
// status, players, kick NAME|ID, ban/unban/bans, say TEXT, maxplayers N, reload, quit, help,
// from the terminal and from the control socket in the data directory. The commands run in the
// frame's start, on the main thread. Bans live in the data directory's ban list and are checked
// for every connection the server is asked for.
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/console/admin_console.h"
#include "engine/console/ban_list.h"
#include "engine/core/service.h"
#include "engine/core/system.h"

namespace engine {
class App;
class World;
}  // namespace engine

namespace game {

struct ServerConsoleSetup {
  std::filesystem::path dataDir;  // empty: no socket, audit log or ban file (an unsaved run)
  int terminalFd = -1;            // STDIN_FILENO: read the terminal too
  std::string configPath;         // the --config file `reload` reads again ("" for none)
  bool maxPlayersFixed = false;   // --max-players was given: `reload` leaves the limit alone
};

class ServerConsole : public engine::System {
 public:
  static ServerConsole& Of(engine::World& world) { return engine::ServiceOf<ServerConsole>(world); }
  explicit ServerConsole(engine::World& world) : world_(world) {}

  void Install(engine::App& app, const ServerConsoleSetup& setup);
  // The console is looked at every kPollSeconds of game time, not every frame: an operator does
  // not see a tenth of a second, and each look costs the frame a few system calls (an accept on
  // the control socket, a read of every client).
  static constexpr double kPollSeconds = 0.1;
  void FrameStart(engine::World& world) override;

  std::unique_ptr<engine::console::AdminConsole> console;
  std::unique_ptr<engine::console::BanList> bans;
  std::function<std::time_t()> wallClock = [] { return std::time(nullptr); };

 private:
  void AddCommands(engine::App& app, const ServerConsoleSetup& setup);
  engine::World& world_;
  std::time_t startedAt_ = 0;
  double nextPoll_ = 0;
};

}  // namespace game
