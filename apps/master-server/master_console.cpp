/*
 * Fills the console's command table with handlers that read or change the running lobby server.
 * Each handler builds its whole reply as text and returns it through Ok or Failed. The handlers
 * share the server, the ban list and the settings object through the pointers in links, so those
 * objects must outlive the table. Limits live in up to three places: the settings, the server's
 * fields and the open listener, and a command that changes one has to decide which of them to
 * update. Restarting and stopping are left to callbacks.
 */
#include "apps/master-server/master_console.h"

#include <fstream>
#include <sstream>

#include "engine/console/ban_commands.h"
#include "engine/net/net_server.h"

namespace app {
namespace {

using engine::console::CommandLine;
using engine::console::Failed;
using engine::console::Ok;

}  // namespace

// The handlers run after this function has returned, so those that need links capture a copy; main
// passes a temporary.
void AddMasterCommands(engine::console::CommandTable& t, const MasterConsoleLinks& links) {
  game::NetworkMasterServer& server = *links.server;
  // Uptime counts from the moment the commands are added: added at 1000 and asked at 1090, status
  // says "up 90 s".
  const std::time_t started = links.now();
  t.Add("status", "", "listener, connections, hosts, bans and uptime", 0, 0, [&server, links, started](const CommandLine&) {
    const std::time_t now = links.now();
    std::string listening =
        server.IsListening() ? "listening on port " + std::to_string(server.MasterServerPort) : "not listening";
    return Ok("master server " + listening + ": " + std::to_string(server.ConnectionCount()) + "/" +
              std::to_string(server.maxConnections) + " connections, " + std::to_string(server.HostList().size()) +
              " host(s), " + std::to_string(links.bans->List(now).size()) + " ban(s), up " +
              std::to_string(static_cast<long long>(now - started)) + " s");
  });
  t.Add("hosts", "", "the listed game servers", 0, 0, [&server](const CommandLine&) {
    std::string out = std::to_string(server.HostList().size()) + " host(s)";
    for (const game::dataHost& h : server.HostList()) {
      out += "\n  " + h.host.hostName + "  " + h.host.hostIPadres + ":" + std::to_string(h.host.hostPort) + "  " +
             std::to_string(h.host.currentPlayer) + "/" + std::to_string(h.host.playerLimit) + " players  version " +
             h.host.buildVersion + "  connection " + std::to_string(h.netMsg.connectionId);
    }
    return Ok(out);
  });
  t.Add("players", "", "the lobby's connections (menus and hosts)", 0, 0, [&server](const CommandLine&) {
    engine::net::NetServer& s = *server.Listener();
    std::vector<int> ids = s.Connections();
    std::string out = std::to_string(ids.size()) + " connection(s)";
    for (int id : ids) {
      int hosts = 0;
      // Scans the whole host list for each connection, as hosts carry their connection's id and
      // not the other way round. A menu that registered nothing shows 0.
      for (const game::dataHost& h : server.HostList()) hosts += h.netMsg.connectionId == id ? 1 : 0;
      out += "\n  " + std::to_string(id) + "  " + s.Address(id) + ":" + std::to_string(s.Port(id)) + "  " +
             std::to_string(hosts) + " host(s)";
    }
    return Ok(out);
  });
  t.Add("kick", "ID", "closes a lobby connection (its hosts leave the list)", 1, 1, [&server](const CommandLine& c) {
    engine::net::NetServer& s = *server.Listener();
    long long id = 0;
    // The upper bound of 2 to the power 30 keeps the casts to int below in range. HasConnection is
    // asked only when the text was a number in range, since id has no meaning otherwise.
    if (!engine::console::ParseBoundedInt(c.args[0], 1, 1 << 30, id) || !s.HasConnection(static_cast<int>(id))) {
      return Failed("no connection " + c.args[0] + " (players lists them)");
    }
    // Read before Disconnect, while the connection still exists, because the reply names the
    // address.
    std::string address = s.Address(static_cast<int>(id));
    s.Disconnect(static_cast<int>(id), engine::net::DisconnectReason::Kicked);
    return Ok("kicked connection " + c.args[0] + " (" + address + ")");
  });
  // The callback drops connections that are already open from an address. The address filter set
  // in main deals with new ones, so a ban needs both.
  engine::console::AddBanCommands(t, *links.bans, links.now, [&server](const std::string& address) {
    return server.Listener()->DisconnectAddress(address, engine::net::DisconnectReason::Banned);
  });
  // Changes the server's field and the open listener but not the settings object. A later reload
  // therefore puts back the limit from the file or, if the file has none, the one in the settings.
  t.Add("maxplayers", "N", "the lobby's connection limit, 1 to 4000", 1, 1, [&server](const CommandLine& c) {
    long long n = 0;
    if (!engine::console::ParseBoundedInt(c.args[0], 1, 4000, n)) return Failed("N must be a whole number from 1 to 4000");
    server.maxConnections = static_cast<int>(n);
    // The listener answers with the limit it could take. If 1000 is asked for and it returns 500,
    // the reply is "connection limit 1000 (500 until the next reset: ...)". With no listener open,
    // now equals n and the note is left out.
    const int now = server.IsListening() ? server.Listener()->SetMaxConnections(static_cast<int>(n)) : static_cast<int>(n);
    return Ok("connection limit " + std::to_string(n) +
              (now < n ? " (" + std::to_string(now) + " until the next reset: the listener holds no more slots)" : ""));
  });
  t.Add("reload", "", "reads the --config file again (probe timings, limits, request rate)", 0, 0, [&server, links](const CommandLine&) {
    MasterServerSettings& settings = *links.settings;
    if (settings.configPath.empty()) return Ok("no --config file: nothing to read");
    std::ifstream in(settings.configPath);
    if (!in) return Failed("cannot open \"" + settings.configPath + "\"; the settings stay as they were");
    std::stringstream text;
    text << in.rdbuf();
    // The file is applied to a copy, because ApplySettingsJson may have stored some keys before it
    // meets a bad one. A key missing from the file keeps its current value, not the built-in
    // default: take out a maxConnections of 800 and it stays 800.
    MasterServerSettings next = settings;
    std::string error;
    if (!ApplySettingsJson(text.str(), next, error)) return Failed(error + "; the settings stay as they were");
    // Copied field by field so that what cannot change while running stays behind in next: port,
    // addresses, data directory, frame time and log lines. None of the fields copied here has a
    // command-line option, so a reload cannot undo a choice made there.
    settings.hostCheckDelaySeconds = next.hostCheckDelaySeconds;
    settings.hostCheckIntervalSeconds = next.hostCheckIntervalSeconds;
    settings.maxConnections = next.maxConnections;
    settings.maxHostsPerConnection = next.maxHostsPerConnection;
    settings.maxConnectionsPerAddress = next.maxConnectionsPerAddress;
    settings.requestsPerSecond = next.requestsPerSecond;
    settings.requestBurst = next.requestBurst;
    // The settings object alone changes nothing in the running lobby; the server's fields and the
    // open listener each need the new values too.
    server.requestsPerSecond = next.requestsPerSecond;
    server.requestBurst = next.requestBurst;
    server.maxConnectionsPerAddress = next.maxConnectionsPerAddress;
    server.Listener()->SetMaxConnectionsPerAddress(next.maxConnectionsPerAddress);
    server.hostCheckDelay = next.hostCheckDelaySeconds;
    server.hostCheckInterval = next.hostCheckIntervalSeconds;
    server.maxHostsPerConnection = next.maxHostsPerConnection;
    server.maxConnections = next.maxConnections;
    if (server.IsListening()) server.Listener()->SetMaxConnections(next.maxConnections);
    return Ok("settings read again: " + std::to_string(next.maxConnections) + " connections, " +
              std::to_string(next.maxConnectionsPerAddress) + " per address, " +
              std::to_string(next.maxHostsPerConnection) + " host(s) per connection (port and address change at restart)");
  });
  t.Add("reset", "", "restarts the listener (the host list stays)", 0, 0, [links](const CommandLine&) {
    // In main this only sets a flag that the loop tests after polling the console, so the reply is
    // returned before the listener goes down.
    links.reset();
    return Ok("restarting the listener");
  });
  t.Add("quit", "", "stops the master server", 0, 0, [links](const CommandLine&) {
    links.quit();
    return Ok("shutting down");
  });
}

}  // namespace app
