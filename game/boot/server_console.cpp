/*
 * Runs a dedicated server's operator commands against the live game. Install opens the ban list,
 * hooks it into the network server's address check, fills the command table, and opens the console
 * last. After that FrameStart polls the console at intervals, and the polled commands act on the
 * NetServer, the NetworkMenager, the CarSpawner and the players' SyncPlayer objects found in the
 * World. The ban list, the wall clock and the console are shared by the commands, so they have to
 * live as long as this service.
 */
#include "game/boot/server_console.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/console/ban_commands.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/settings/settings.h"
#include "game/boot/game_boot.h"
#include "game/net/car_spawner.h"
#include "game/net/manager/network_menager.h"
#include "game/net/sync_player.h"

namespace game {
namespace {

using engine::console::CommandLine;
using engine::console::CommandResult;
using engine::console::Failed;
using engine::console::Ok;

// The server copy of the player a connection owns, or null.
SyncPlayer* PlayerOf(engine::World& world, int connectionId) {
  // A connection's name lives on its player object, not in the NetServer, so each lookup scans the
  // World. Copies that are not the server's are skipped before their connection id is compared.
  for (SyncPlayer* p : world.FindObjectsOfType<SyncPlayer>()) {
    if (p->isServer() && p->connectionToClient() == connectionId) return p;
  }
  return nullptr;
}

// An empty result covers both a connection that has no player object yet and a player whose name
// is still empty. Callers print a placeholder for it.
std::string NameOf(engine::World& world, int connectionId) {
  SyncPlayer* p = PlayerOf(world, connectionId);
  return p ? p->SyncPlayerName.value() : std::string();
}

}  // namespace

void ServerConsole::Install(engine::App& app, const ServerConsoleSetup& setup) {
  std::string error;
  // With an empty dataDir nothing is opened and `error` stays empty, so the fallback below is
  // silent. The warning appears only when opening a real directory gave an error text.
  if (!setup.dataDir.empty()) bans = engine::console::BanList::Open(setup.dataDir / engine::console::kBanListName, error);
  if (!bans) {
    if (!error.empty()) engine::log::Warning("console: " + error + "; bans last for this run only");
    bans = engine::console::BanList::OpenInMemory();
  }
  engine::net::NetServer& server = engine::net::NetSystem::Of(world_).server();
  // True lets an address in. The time is taken at each check, so a ban is judged against the
  // current moment and not against the moment of Install.
  server.SetAddressFilter([this](const std::string& address) { return !bans || !bans->IsBanned(address, wallClock()); });
  console = std::make_unique<engine::console::AdminConsole>();
  // Forwards to the member instead of copying it, so a clock assigned to wallClock later also
  // reaches the console.
  console->wallClock = [this] { return wallClock(); };
  // Needs both `console` and `bans` to exist: it fills the console's table and hands out a
  // reference to the ban list. Replacing `bans` afterwards would leave the ban commands with a
  // dangling reference.
  AddCommands(app, setup);
  startedAt_ = wallClock();
  console->Open({setup.dataDir, setup.terminalFd});
}

void ServerConsole::FrameStart(engine::World& world) {
  if (!console) return;
  const double now = world.time().time;
  // A clock set back (a new world time) would otherwise silence the console until it caught up.
  if (now < nextPoll_ && nextPoll_ - now <= kPollSeconds) return;
  // With nextPoll_ at 5.1, a frame at 5.05 is skipped and one at 5.12 polls and sets 5.22. If time
  // falls back to 0, the gap of 5.1 exceeds kPollSeconds, so that frame polls and sets 0.1.
  nextPoll_ = now + kPollSeconds;
  console->Poll();
}

void ServerConsole::AddCommands(engine::App& app, const ServerConsoleSetup& setup) {
  engine::console::CommandTable& t = console->commands();
  // The lambdas below run long after this method returns. Capturing this reference by reference
  // binds to the World itself, so it stays valid.
  engine::World& world = world_;
  auto net = [&world]() -> engine::net::NetServer& { return engine::net::NetSystem::Of(world).server(); };
  // Looked up for each command and possibly null, so every caller tests the result before using
  // it.
  auto manager = [&world] { return world.FindObjectOfType<NetworkMenager>(true); };

  t.Add("status", "", "port, players, limit, bans and uptime", 0, 0, [this, net, manager](const CommandLine&) {
    engine::net::NetServer& s = net();
    if (!s.IsListening()) return Ok("not listening yet");
    NetworkMenager* m = manager();
    const long long uptime = static_cast<long long>(wallClock() - startedAt_);
    return Ok("dedicated server on port " + std::to_string(s.Port()) + ": " + std::to_string(s.ConnectionCount()) +
              "/" + std::to_string(s.Config().maxConnections) + " players, " +
              std::to_string(bans->List(wallClock()).size()) + " ban(s), up " + std::to_string(uptime) + " s" +
              (m ? ", " + std::to_string(m->curentPlayer) + " counted online" : ""));
  });
  t.Add("players", "", "id, name, address and round trip of every connection", 0, 0,
        [&world, net](const CommandLine&) {
          engine::net::NetServer& s = net();
          std::vector<int> ids = s.Connections();
          std::string out = std::to_string(ids.size()) + " player(s)";
          for (int id : ids) {
            std::string name = NameOf(world, id);
            out += "\n  " + std::to_string(id) + "  " + (name.empty() ? "(no name yet)" : name) + "  " +
                   s.Address(id) + ":" + std::to_string(s.Port(id)) + "  " +
                   std::to_string(static_cast<int>(s.RoundTripMs(id))) + " ms";
          }
          return Ok(out);
        });
  t.Add("kick", "NAME|ID", "removes a player from the game on every peer", 1, -1,
        [&world, net](const CommandLine& c) {
          engine::net::NetServer& s = net();
          long long id = -1;
          std::vector<int> matches;
          // An id wins over a name: with connection 7 present, "7" kicks that connection even if
          // another player is called "7". A number that matches no connection is then tried as a
          // name.
          if (engine::console::ParseBoundedInt(c.rest, 1, 1 << 30, id) && s.HasConnection(static_cast<int>(id))) {
            matches.push_back(static_cast<int>(id));
          } else {
            for (int conn : s.Connections()) {
              if (NameOf(world, conn) == c.rest) matches.push_back(conn);
            }
          }
          if (matches.empty()) return Failed("no player named or numbered \"" + c.rest + "\" (players lists them)");
          // Names are not unique, so a shared one kicks nobody and the operator has to choose an
          // id.
          if (matches.size() > 1) {
            return Failed(std::to_string(matches.size()) + " players are named \"" + c.rest + "\": kick one by its id");
          }
          const int conn = matches[0];
          // Read before the disconnect, while the player object can still be found by its
          // connection.
          std::string name = NameOf(world, conn);
          s.Disconnect(conn, engine::net::DisconnectReason::Kicked);
          return Ok("kicked " + (name.empty() ? std::string("connection") : name) + " (connection " +
                    std::to_string(conn) + ", " + s.Address(conn) + ")");
        });
  // The callback lets a ban also drop connections already open from that address; the address
  // filter only decides about new ones.
  engine::console::AddBanCommands(t, *bans, [this] { return wallClock(); }, [net](const std::string& address) {
    return net().DisconnectAddress(address, engine::net::DisconnectReason::Banned);
  });
  t.Add("say", "TEXT", "a chat line from \"Server\" to every player", 1, -1, [&world](const CommandLine& c) {
    // The line rides on one player entity's remote call, which every client hears.
    std::vector<SyncPlayer*> players;
    for (SyncPlayer* p : world.FindObjectsOfType<SyncPlayer>()) {
      if (p->isServer()) players.push_back(p);
    }
    // One player is enough to carry the line, so only the first is asked. An empty list is tested
    // first, which keeps players[0] valid.
    if (players.empty() || !players[0]->SendServerLine(c.rest)) return Failed("nobody is playing: nobody would hear it");
    return Ok("said to " + std::to_string(players.size()) + " player(s)");
  });
  t.Add("maxplayers", "N", "the player limit, 1 to 50 (players over it stay)", 1, 1,
        [net, manager](const CommandLine& c) {
          long long n = 0;
          if (!engine::console::ParseBoundedInt(c.args[0], 1, NetworkMenager::kMaxPlayerLimit, n)) {
            return Failed("N must be a whole number from 1 to " + std::to_string(NetworkMenager::kMaxPlayerLimit));
          }
          engine::net::NetServer& s = net();
          // A listening server returns the limit now in force, and that value is what gets stored
          // and reported. Before listening, N itself is left on the manager.
          const int now = s.IsListening() ? s.SetMaxConnections(static_cast<int>(n)) : static_cast<int>(n);
          if (NetworkMenager* m = manager()) {
            m->maxConnections = now;
            m->automaticLimit = now;
          }
          // With 12 connected and a limit of 10, the reply adds that 12 are connected and nobody
          // joins until there are fewer.
          std::string over = s.ConnectionCount() > now
                                 ? " (" + std::to_string(s.ConnectionCount()) + " connected: nobody joins until fewer)"
                                 : "";
          return Ok("player limit " + std::to_string(now) + over);
        });
  // `setup` is captured by value because the caller's object may be gone when the command runs.
  t.Add("reload", "", "reads the settings file again (limit, per-address cap, cars)", 0, 0,
        [&world, net, manager, setup](const CommandLine&) {
          std::string error;
          // Checked before anything is changed, because LoadSettings would turn a bad file into
          // defaults and quietly reset the limits.
          if (!setup.configPath.empty() && !ConfigFileUsable(setup.configPath, error)) {
            return Failed(error + "; the settings stay as they were");
          }
          engine::Settings settings = engine::LoadSettings(setup.configPath);
          engine::net::NetServer& s = net();
          // Out-of-range values are raised to the lowest allowed one: -3 connections per address
          // becomes 0, and 0 cars becomes 1.
          const int perAddress = std::max(0, settings.GetInt("server.maxConnectionsPerAddress", 4));
          s.SetMaxConnectionsPerAddress(perAddress);
          const int cars = std::max(1, settings.GetInt("server.carsPerConnection", 1));
          CarSpawner::Of(world).maxCarsPerConnection = cars;
          std::string out = "settings read again: " + std::to_string(perAddress) + " connection(s) per address, " +
                            std::to_string(cars) + " car(s) per connection";
          if (!setup.maxPlayersFixed) {
            const int limit = settings.GetInt("server.maxPlayers", NetworkMenager::kMaxPlayerLimit);
            // Unlike the two values above, a bad player limit is refused, not clamped: 80 keeps
            // the current limit and the reply says so.
            if (limit >= 1 && limit <= NetworkMenager::kMaxPlayerLimit) {
              const int now = s.IsListening() ? s.SetMaxConnections(limit) : limit;
              if (NetworkMenager* m = manager()) {
                m->maxConnections = now;
                m->automaticLimit = now;
              }
              out += ", player limit " + std::to_string(now);
            } else {
              out += ", player limit kept (server.maxPlayers " + std::to_string(limit) + " is outside 1..50)";
            }
          }
          return Ok(out);
        });
  t.Add("quit", "", "shuts the server down cleanly", 0, 0, [&app](const CommandLine&) {
    app.Stop();
    return Ok("shutting down");
  });
}

}  // namespace game
