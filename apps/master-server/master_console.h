#pragma once
// The master server's console commands (engine/console/admin_console.h): status, hosts,
// players (the lobby's connections), kick ID, ban/unban/bans, maxplayers N (the connection
// limit), reload (the --config file again), reset (restart the listener), quit and help.
#include <ctime>
#include <functional>

#include "apps/master-server/settings.h"
#include "engine/console/ban_list.h"
#include "engine/console/command_table.h"
#include "game/lobby/network_master_server.h"

namespace app {

struct MasterConsoleLinks {
  game::NetworkMasterServer* server = nullptr;
  engine::console::BanList* bans = nullptr;
  MasterServerSettings* settings = nullptr;  // what reload changes
  std::function<std::time_t()> now;
  std::function<void()> reset;  // restart the listener after this frame
  std::function<void()> quit;   // stop the program after this frame
};

void AddMasterCommands(engine::console::CommandTable& table, const MasterConsoleLinks& links);

}  // namespace app
