// lobby-load: load tool for the master-server program on 127.0.0.1.
//
// Starts the real program on a free loopback port, registers --hosts hosts (each over its own
// lobby connection, held for the run) or starts --game-servers real dedicated servers of the game
// that register themselves, opens --clients lobby connections (spread over --threads threads,
// each owning its own clients), then keeps --inflight list requests outstanding per connection
// for --seconds and reports: connections held, list replies answered per second, the median /
// 99th-percentile / worst reply latency measured in the application (send to receipt) and the
// datagrams the kernel dropped at the master's socket. The last line is a summary for scripts.
// Every request and connection is bounded in count and time; nothing but 127.0.0.1 is contacted.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/socket_options.h"
#include "engine/net/net_client.h"
#include "engine/net/net_message.h"
#include "engine/net/net_writer.h"
#include "game/lobby/master_msg_types.h"
#include "game/lobby/network_master_server.h"
#include "bench/support/load_args.h"
#include "tests/game/lobby/master_server_process.h"
#include "tests/support/free_udp_port.h"

namespace {

using Clock = std::chrono::steady_clock;
using M = game::MasterMsgTypes;

struct Options {
  std::string server;
  std::string game;
  int gameServers = 0;
  int clients = 500;
  int hosts = 100;
  int threads = 4;
  int inflight = 1;
  double rate = 0;  // requests per second over all asking connections; 0: closed loop
  int active = -1;  // connections that send requests; the rest are only held (-1: all)
  double seconds = 5;
  int requestLimit = 100000;  // the master's requestsPerSecond and requestBurst
};

struct LoadClient {
  engine::net::NetClient net;
  std::deque<Clock::time_point> sent;
  bool dropped = false;
};

struct ThreadResult {
  std::vector<float> latencyMs;
  long replies = 0;
  long wrongSize = 0;
  int held = 0;
  int dropped = 0;
};

std::string BesideThisProgram(const char* name) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / name).string();
}

const char* kUsage =
    "usage: lobby-load [--server PATH] [--clients N] [--hosts N] [--threads N] [--inflight N] [--active N]\n"
    "                  [--seconds S] [--rate R] [--request-limit N] [--game-servers N [--game PATH]]\n"
    "  --server PATH     the master-server program (default: the one beside this tool)\n"
    "  --clients N       connections, 1..4000 (default 500)\n"
    "  --hosts N         game hosts registered, each over a connection of its own, 0..499 (default 100)\n"
    "  --threads N       client threads, 1..64 (default 4)\n"
    "  --inflight N      requests each connection keeps in flight, 1..64 (default 1)\n"
    "  --active N        connections that send requests, 0..clients (default: all)\n"
    "  --seconds S       measured time, 0.5..300 (default 5)\n"
    "  --rate R          open loop: R list requests a second spread over the asking connections\n"
    "                    (default 0: closed loop, --inflight outstanding per connection)\n"
    "  --request-limit N the master's requestsPerSecond and requestBurst, 1..100000 (default 100000,\n"
    "                    which leaves every mode unlimited; below a connection's rate the latencies\n"
    "                    are not meaningful, as replies are matched to requests in order)\n"
    "  --game-servers N  real dedicated servers of the game that register themselves, 0..100,\n"
    "                    instead of --hosts\n"
    "  --game PATH       the game program for --game-servers (default: the one beside this tool)\n";

// 0: go on, 1: --help was printed, 2: bad command line (already reported).
int ParseOptions(int argc, char** argv, Options& o) {
  o.server = BesideThisProgram("master-server");
  o.game = BesideThisProgram("game");
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 1;
    }
    const bool known = a == "--server" || a == "--clients" || a == "--hosts" || a == "--threads" ||
                       a == "--inflight" || a == "--active" || a == "--seconds" || a == "--rate" ||
                       a == "--request-limit" || a == "--game-servers" || a == "--game";
    if (!known || i + 1 >= argc) {
      std::fprintf(stderr, "lobby-load: %s \"%s\"\n%s", known ? "no value after" : "unknown argument", a.c_str(),
                   kUsage);
      return 2;
    }
    const char* v = argv[++i];
    std::string error;
    auto whole = [&](double lo, double hi, int& out) {
      double n = 0;
      if (!loadargs::ParseNumber(a, v, lo, hi, true, n, error)) return false;
      out = static_cast<int>(n);
      return true;
    };
    bool ok = true;
    if (a == "--server") o.server = v;
    else if (a == "--game") o.game = v;
    else if (a == "--clients") ok = whole(1, 4000, o.clients);
    else if (a == "--hosts") ok = whole(0, 499, o.hosts);
    else if (a == "--threads") ok = whole(1, 64, o.threads);
    else if (a == "--inflight") ok = whole(1, 64, o.inflight);
    else if (a == "--active") ok = whole(0, 4000, o.active);
    else if (a == "--game-servers") ok = whole(0, 100, o.gameServers);
    else if (a == "--request-limit") ok = whole(1, 100000, o.requestLimit);
    else if (a == "--rate") ok = loadargs::ParseNumber(a, v, 0, 1e7, false, o.rate, error);
    else ok = loadargs::ParseNumber(a, v, 0.5, 300, false, o.seconds, error);
    if (!ok) {
      std::fprintf(stderr, "lobby-load: %s\n", error.c_str());
      return 2;
    }
  }
  if (o.gameServers > 0) o.hosts = o.gameServers;
  o.active = o.active < 0 ? o.clients : std::min(o.active, o.clients);
  return 0;
}

void SendRequest(LoadClient& c) {
  static const engine::net::NetWriter body = [] {
    engine::net::NetWriter w;
    M::RequestHostListMessage{M::kHostListTypeName}.Serialize(w);
    return w;
  }();
  c.sent.push_back(Clock::now());
  c.net.Send(M::RequestListOfHostsId, body, 0);
}

// The hosts' lobby connections, one per host as the master allows: held for the whole run,
// since a host's entry leaves the list with its connection.
struct HostConnections {
  std::vector<std::unique_ptr<engine::net::NetClient>> hosts;
  void Update() {
    for (auto& h : hosts) h->Update();
  }
};

// Waits until a list request on a connection of its own sees `hosts` hosts (servicing `idle`).
bool WaitListed(uint16_t port, int hosts, const std::function<void()>& idle, int seconds) {
  engine::net::NetClient c;
  if (!c.Connect("127.0.0.1", port, game::NetworkMasterServer::LobbyConfig())) return false;
  size_t listed = static_cast<size_t>(-1);
  bool asking = false;
  c.RegisterHandler(M::ListOfHostsId, [&](engine::net::NetMessage& msg) {
    M::ListOfHostsMessage list;
    if (list.Deserialize(msg.reader)) listed = list.hosts.size();
    asking = false;
  });
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end && listed != static_cast<size_t>(hosts)) {
    c.Update();
    idle();
    if (c.IsConnected() && !asking) {
      engine::net::NetWriter w;
      M::RequestHostListMessage{M::kHostListTypeName}.Serialize(w);
      c.Send(M::RequestListOfHostsId, w, 0);
      asking = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  c.Disconnect();
  if (listed != static_cast<size_t>(hosts)) {
    std::fprintf(stderr, "lobby-load: the master lists %lld of %d hosts (connected: %s)\n",
                 listed == static_cast<size_t>(-1) ? -1LL : static_cast<long long>(listed), hosts,
                 c.IsConnected() ? "yes" : "no");
  }
  return listed == static_cast<size_t>(hosts);
}

// Registers `hosts` hosts, each over its own connection, and waits until the server lists them
// (running `drain`, which must read the master's output: a master whose pipe fills stops).
bool RegisterHosts(uint16_t port, int hosts, HostConnections& out, const std::function<void()>& drain) {
  for (int i = 0; i < hosts; ++i) {
    auto c = std::make_unique<engine::net::NetClient>();
    if (!c->Connect("127.0.0.1", port, game::NetworkMasterServer::LobbyConfig())) return false;
    engine::net::NetClient* raw = c.get();
    raw->RegisterHandler(engine::net::msg::Connected, [raw, i](engine::net::NetMessage&) {
      // Loopback addresses only: the server's liveness probe may dial them.
      M::Room room{"Load host " + std::to_string(i), "127.0.0.1", 20000 + i, 50, i % 50, "1.0"};
      engine::net::NetWriter w;
      room.Serialize(w);
      raw->Send(M::RegisterHostId, w, 0);
    });
    out.hosts.push_back(std::move(c));
  }
  return WaitListed(port, hosts, drain, 20);
}

void RunThread(uint16_t port, int count, int active, const Options& o, std::atomic<int>& connected,
               std::atomic<bool>& start, std::atomic<bool>& stop, ThreadResult& out) {
  std::vector<std::unique_ptr<LoadClient>> clients;
  for (int i = 0; i < count; ++i) {
    auto c = std::make_unique<LoadClient>();
    LoadClient* raw = c.get();
    raw->net.RegisterHandler(M::ListOfHostsId, [&, raw](engine::net::NetMessage& msg) {
      if (raw->sent.empty()) return;
      auto now = Clock::now();
      float ms = std::chrono::duration<float, std::milli>(now - raw->sent.front()).count();
      raw->sent.pop_front();
      if (!start.load(std::memory_order_relaxed) || stop.load(std::memory_order_relaxed)) return;
      // Only the count is checked; a full decode would measure this tool, not the server.
      uint16_t n = msg.reader.ReadUInt16();
      if (n != o.hosts) ++out.wrongSize;
      out.latencyMs.push_back(ms);
      ++out.replies;
      if (o.rate <= 0) SendRequest(*raw);  // closed loop: the next request follows the reply
    });
    raw->net.RegisterHandler(engine::net::msg::Disconnected, [raw](engine::net::NetMessage&) { raw->dropped = true; });
    raw->net.Connect("127.0.0.1", port, game::NetworkMasterServer::LobbyConfig());
    clients.push_back(std::move(c));
    if (i % 25 == 24) {
      for (auto& cl : clients) cl->net.Update();
    }
  }
  // Connect phase (bounded).
  auto end = Clock::now() + std::chrono::seconds(30);
  int up = 0;
  while (Clock::now() < end && !stop) {
    up = 0;
    for (auto& c : clients) {
      c->net.Update();
      up += c->net.IsConnected();
    }
    if (up == count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  connected += up;
  while (!start && !stop) {
    for (auto& c : clients) c->net.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (o.rate <= 0) {
    for (int i = 0; i < active && i < count; ++i) {
      LoadClient& c = *clients[static_cast<size_t>(i)];
      if (!c.net.IsConnected()) continue;
      for (int k = 0; k < o.inflight; ++k) SendRequest(c);
      c.net.Flush();
    }
  }
  // Open loop: every asking connection sends at its share of --rate, whatever the replies do,
  // spread evenly over the period so the requests do not come in lockstep.
  int asking = std::max(1, o.active);
  auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(o.rate > 0 ? asking / o.rate : 1.0));
  std::vector<Clock::time_point> next(clients.size());
  auto t0 = Clock::now();
  for (size_t i = 0; i < next.size(); ++i) next[i] = t0 + period * static_cast<long>(i * 7919 % 1000) / 1000;
  // The thread sleeps on its clients' sockets and services the ones with traffic at once; every
  // few milliseconds all of them, for ENet's timers. A busy loop over hundreds of sockets would
  // measure this tool's own round time instead of the server.
  std::vector<pollfd> fds(clients.size());
  auto lastSweep = Clock::now();
  while (!stop) {
    for (size_t i = 0; i < clients.size(); ++i) fds[i] = {clients[i]->net.SocketHandle(), POLLIN, 0};
    int ready = poll(fds.data(), fds.size(), 1);
    auto now = Clock::now();
    bool sweep = now - lastSweep > std::chrono::milliseconds(5);
    if (sweep) lastSweep = now;
    for (size_t i = 0; i < clients.size(); ++i) {
      LoadClient& c = *clients[i];
      bool due = o.rate > 0 && static_cast<int>(i) < active && c.net.IsConnected() && now >= next[i];
      if (due) {
        SendRequest(c);
        next[i] += period;
        if (next[i] < now) next[i] = now + period;  // fell behind: skip rather than burst
      }
      if (due || sweep || (ready > 0 && (fds[i].revents & POLLIN))) c.net.Update();
    }
  }
  for (auto& c : clients) {
    out.held += c->net.IsConnected() && !c->dropped;
    out.dropped += c->dropped;
    c->net.Disconnect();
  }
}

float Percentile(std::vector<float>& v, double q) {
  if (v.empty()) return 0;
  size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int rc = ParseOptions(argc, argv, o)) return rc == 1 ? 0 : rc;
  engine::log::SetQuiet(true);

  // The probe would start dialling the (loopback, unused) host ports 60 s after the last
  // registration; a long run keeps the list whole by putting that off.
  std::string config = (std::filesystem::temp_directory_path() /
                        ("lobby-load-" + std::to_string(getpid()) + ".json")).string();
  // Room for the asking connections, the hosts' own and the tool's list checks.
  int connections = o.clients + (o.gameServers > 0 ? o.gameServers : o.hosts) + 8;
  // The closed loop asks far faster than a menu (about 140 a second per connection): the tool
  // measures what the master serves, so by default its connections are not held to a menu's rate.
  std::ofstream(config) << R"({"hostCheckDelaySeconds": 100000, "maxConnectionsPerAddress": 0, "requestsPerSecond": )"
                        << o.requestLimit << R"(, "requestBurst": )" << o.requestLimit
                        << R"(, "maxConnections": )" << connections << "}";
  game::test::MasterServerProcess server;
  if (!server.Start({o.server, "--port", "0", "--bind", "127.0.0.1", "--config", config})) {
    std::fprintf(stderr, "lobby-load: cannot start %s\n", o.server.c_str());
    return 1;
  }
  auto until = Clock::now() + std::chrono::seconds(10);
  while (server.Port() == 0 && Clock::now() < until && server.Running()) {
    server.Read();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::filesystem::remove(config);
  if (server.Port() == 0) {
    std::fprintf(stderr, "lobby-load: the server did not start listening:\n%s\n", server.Output().c_str());
    return 1;
  }
  uint16_t port = static_cast<uint16_t>(server.Port());
  HostConnections hostConnections;
  std::vector<std::unique_ptr<game::test::MasterServerProcess>> gameServers;
  std::filesystem::path gameDir =
      std::filesystem::temp_directory_path() / ("lobby-load-servers-" + std::to_string(getpid()));
  auto drainGames = [&] {
    for (auto& g : gameServers) g->Read();
    hostConnections.Update();
    server.Read();
  };
  if (o.gameServers > 0) {
    // Real dedicated servers of the game, each on a free port, registering themselves.
    for (int i = 0; i < o.gameServers; ++i) {
      std::string dir = (gameDir / std::to_string(i)).string();
      std::filesystem::create_directories(dir);
      auto g = std::make_unique<game::test::MasterServerProcess>();
      if (!g->Start({o.game, "--server", "--auto-register", "--port", std::to_string(testsupport::FreeUdpPort()),
                     "--master", "127.0.0.1:" + std::to_string(port), "--server-name",
                     "Load server " + std::to_string(i), "--data-dir", dir, "--max-seconds",
                     std::to_string(static_cast<int>(o.seconds) + 120)})) {
        std::fprintf(stderr, "lobby-load: cannot start %s\n", o.game.c_str());
        return 1;
      }
      gameServers.push_back(std::move(g));
    }
    if (!WaitListed(port, o.gameServers, drainGames, 60)) {
      std::fprintf(stderr, "lobby-load: %d dedicated servers did not all register within 60 s\n", o.gameServers);
      return 1;
    }
  } else if (!RegisterHosts(port, o.hosts, hostConnections, drainGames)) {
    server.Read();
    std::string out = server.Output();
    std::fprintf(stderr, "lobby-load: registering %d hosts failed; the master said:\n%s\n", o.hosts,
                 out.substr(out.size() > 3000 ? out.size() - 3000 : 0).c_str());
    return 1;
  }
  int64_t dropsBefore = engine::net::SocketDrops(port);

  std::atomic<int> connected{0};
  std::atomic<bool> start{false}, stop{false};
  std::vector<ThreadResult> results(static_cast<size_t>(o.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    int count = o.clients / o.threads + (t < o.clients % o.threads ? 1 : 0);
    int active = o.active / o.threads + (t < o.active % o.threads ? 1 : 0);
    threads.emplace_back(RunThread, port, count, active, std::cref(o), std::ref(connected), std::ref(start),
                         std::ref(stop), std::ref(results[static_cast<size_t>(t)]));
  }
  // Wait for the connect phase (each thread gives up after 30 s), draining the server's output.
  auto connectEnd = Clock::now() + std::chrono::seconds(35);
  auto settled = [&] {
    return connected.load() >= o.clients || Clock::now() >= connectEnd;
  };
  int lastSeen = -1;
  auto lastChange = Clock::now();
  while (!settled()) {
    drainGames();
    if (connected.load() != lastSeen) {
      lastSeen = connected.load();
      lastChange = Clock::now();
    }
    if (Clock::now() - lastChange > std::chrono::seconds(32)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int atStart = connected.load();
  auto t0 = Clock::now();
  start = true;
  auto t1 = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  while (Clock::now() < t1) {
    drainGames();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop = true;
  double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  for (auto& th : threads) th.join();

  std::vector<float> all;
  long replies = 0, wrong = 0;
  int held = 0, dropped = 0;
  for (auto& r : results) {
    all.insert(all.end(), r.latencyMs.begin(), r.latencyMs.end());
    replies += r.replies;
    wrong += r.wrongSize;
    held += r.held;
    dropped += r.dropped;
  }
  float p50 = Percentile(all, 0.50), p99 = Percentile(all, 0.99), worst = Percentile(all, 1.0);
  int64_t dropsAfter = engine::net::SocketDrops(port);
  int64_t drops = dropsBefore >= 0 && dropsAfter >= 0 ? dropsAfter - dropsBefore : -1;
  for (auto& g : gameServers) g->Signal(SIGTERM);
  for (auto& g : gameServers) g->WaitExit(10000);
  std::filesystem::remove_all(gameDir);
  hostConnections.hosts.clear();
  server.Signal(SIGTERM);
  int exitCode = server.WaitExit(5000);
  // The master's own count of what it sent, from its last log line; the connect and
  // registration phases add a few datagrams per connection to the replies' share.
  long long datagrams = -1;
  const std::string& said = server.Output();
  const std::string mark = "stopped after sending ";
  if (size_t at = said.rfind(mark); at != std::string::npos) datagrams = std::atoll(said.c_str() + at + mark.size());
  double perReply = datagrams >= 0 && replies > 0 ? static_cast<double>(datagrams) / static_cast<double>(replies) : -1;

  std::string pace = o.rate > 0 ? "open loop at " + std::to_string(static_cast<long>(o.rate)) + " requests/s"
                                 : std::to_string(o.inflight) + " in flight each";
  std::printf("lobby-load: %d clients, %d of them asking (%s, %d threads), %d hosts%s, %.1f s\n", o.clients,
              o.active, pace.c_str(), o.threads, o.hosts, o.gameServers > 0 ? " (real dedicated servers)" : "",
              elapsed);
  std::printf("  connections held:   %d of %d (connected at start %d, dropped %d)\n", held, o.clients, atStart,
              dropped);
  std::printf("  list replies:       %ld (%.0f per second), %ld with a wrong host count\n", replies,
              static_cast<double>(replies) / elapsed, wrong);
  std::printf("  reply latency (ms): median %.3f  p99 %.3f  worst %.3f\n", p50, p99, worst);
  std::printf("  datagrams dropped at the master's socket: %lld\n", static_cast<long long>(drops));
  std::printf("  datagrams the master sent: %lld (%.2f per list reply, the whole run)\n", datagrams, perReply);
  std::printf("  server exit code:   %d\n", exitCode);
  std::printf("lobby-load summary: clients=%d hosts=%d game_servers=%d rate=%.0f replies_per_s=%.0f p50_ms=%.3f "
              "p99_ms=%.3f max_ms=%.3f drops=%lld held=%d wrong=%ld datagrams_per_reply=%.2f\n",
              o.clients, o.hosts, o.gameServers, o.rate, static_cast<double>(replies) / elapsed, p50, p99, worst,
              static_cast<long long>(drops), held, wrong, perReply);
  return held == o.clients && wrong == 0 && exitCode == 0 ? 0 : 1;
}
