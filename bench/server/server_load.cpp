// server_load: starts a dedicated server and N headless clients that walk about and shoot (or,
// with --drive, each drive a car of their own) for a bounded time, then reports the server's CPU
// per frame (median, 99th percentile), its memory, what it sent to each client (UDP payload,
// datagrams, and both at the IP level, counting 28 bytes of IP and UDP header per datagram), one
// client's own frame cost, and the machine's load. Everything runs on 127.0.0.1. The last line
// ("summary ...") is key=value pairs for scripts.
//
//   server_load [--clients 50] [--seconds 60] [--warmup 6] [--drive] [--game PATH]
//               [--server-cpus LIST] [--client-cpus LIST]
//
// The server measures itself (its "server" dump section: main-thread CPU between frame starts);
// the window starts once every client had time to join. The first client (Bot0) measures itself
// the same way over the same stretch of its own clock. With --server-cpus the server keeps those
// cores to itself: 50 clients on the same cores move it between cores and through their caches,
// which made its median jump between two levels from run to run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "bench/support/bot_script.h"
#include "bench/support/cpu_list.h"
#include "bench/support/load_args.h"
#include "tests/support/free_udp_port.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using benchsupport::BotScript;
using testsupport::FreeUdpPort;

pid_t Spawn(const std::string& cmd) {
  std::string full = "exec " + cmd;
  const char* argv[] = {"/bin/sh", "-c", full.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  return pid;
}

// A driving bot's script: to its own place on an avenue, a car of one of the four models, a step
// beside it, in, and then back and forth along the avenue (throttle, then brake and reverse, each
// a few seconds, with a short swing of the steering now and then), so the car keeps moving and
// turning without ending up against a wall.
json DriveScript(int index, double endAt, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(0, 0.8f);
  const float avenues[] = {0, 90, 180, 270, 360};
  const float x = avenues[index % 5] - 2;
  const float z = -40 - 32 * static_cast<float>((index / 5) % 11);
  json steps = json::array();
  // The server takes a position no further from the last one it took than a car could travel
  // meanwhile, makes the car beside where it believes the player is, and seats only a player it
  // sees beside the car: the jump from the spawn point (up to about 400 m) is sent again once
  // enough time has passed, and the car is asked for after that.
  steps.push_back({{"at", 1.5}, {"net", "teleport"}, {"position", {x, 0.1, z}}});
  steps.push_back({{"at", 7.0}, {"net", "teleport"}, {"position", {x + 0.5, 0.1, z}}});
  steps.push_back({{"at", 7.5}, {"net", "car"}, {"model", 1 + index % 4}});
  // The car comes 3 m to the side; a step toward it brings it within reach.
  steps.push_back({{"at", 9.0}, {"net", "teleport"}, {"position", {x + 1.9, 0.1, z}}});
  steps.push_back({{"at", 10.0}, {"press", "ButtonVehicleUse"}});
  bool forward = true;
  for (double t = 10.5 + jitter(rng); t < endAt - 1; t += 3.5) {
    const char* pedal = forward ? "W" : "S";
    steps.push_back({{"at", t}, {"key", pedal}, {"down", true}});
    const char* steer = (index + int(t)) % 2 == 0 ? "A" : "D";
    steps.push_back({{"at", t + 1.0}, {"key", steer}, {"down", true}});
    steps.push_back({{"at", t + 1.4}, {"key", steer}, {"down", false}});
    steps.push_back({{"at", t + 3.0}, {"key", pedal}, {"down", false}});
    forward = !forward;
  }
  steps.push_back({{"at", endAt}, {"quit", true}});
  return {{"seed", seed}, {"steps", steps}};
}

json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return nullptr;
  return json::parse(in, nullptr, false);
}

const char* kUsage =
    "usage: server_load [--clients N] [--seconds S] [--warmup W] [--drive] [--game PATH]\n"
    "                   [--server-cpus LIST] [--client-cpus LIST]\n"
    "  --clients N   headless clients, 1 to 200 (default 50)\n"
    "  --seconds S   length of the measured window, 1 to 3600 (default 60)\n"
    "  --warmup W    seconds before the window, for joining, 1 to 120 (default 6, 15 with --drive)\n"
    "  --drive       each client drives a car of its own instead of walking and shooting\n"
    "  --game PATH   the game program (default: the one built with this tool)\n"
    "  --server-cpus LIST, --client-cpus LIST\n"
    "                cores the server / the clients run on, as taskset takes them (2 or 3-9 or\n"
    "                2,4-6); by default both run where this tool may\n";

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(in >> one >> five >> fifteen)) return "?";
  return one + "/" + five + "/" + fifteen;
}

double Num(const json& j, const char* key) { return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  int clients = 50;
  double seconds = 60, warmup = -1;
  bool drive = false;
  std::string game = GAME_BIN;
  cpu_set_t serverCpus, clientCpus;
  std::string serverCpuText = "any", clientCpuText = "any";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--drive") {
      drive = true;
      continue;
    }
    if (a != "--clients" && a != "--seconds" && a != "--warmup" && a != "--game" && a != "--server-cpus" &&
        a != "--client-cpus") {
      std::fprintf(stderr, "server_load: unknown option \"%s\"\n%s", a.c_str(), kUsage);
      return 2;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "server_load: %s needs a value\n%s", a.c_str(), kUsage);
      return 2;
    }
    const char* v = argv[++i];
    std::string error;
    double n = 0;
    bool ok = true;
    if (a == "--clients") {
      ok = loadargs::ParseNumber(a, v, 1, 200, true, n, error);
      clients = static_cast<int>(n);
    } else if (a == "--seconds") {
      ok = loadargs::ParseNumber(a, v, 1, 3600, false, seconds, error);
    } else if (a == "--warmup") {
      ok = loadargs::ParseNumber(a, v, 1, 120, false, warmup, error);
    } else if (a == "--server-cpus") {
      ok = loadargs::ParseCpuList(a, v, serverCpus, error);
      serverCpuText = v;
    } else if (a == "--client-cpus") {
      ok = loadargs::ParseCpuList(a, v, clientCpus, error);
      clientCpuText = v;
    } else {
      game = v;
    }
    if (!ok) {
      std::fprintf(stderr, "server_load: %s\n", error.c_str());
      return 2;
    }
  }
  // Drivers need a few seconds more to make their cars and get in before the window opens.
  if (warmup < 0) warmup = drive ? 15 : 6;
  if (!fs::exists(game)) {
    std::fprintf(stderr, "server_load: no game program at %s\n", game.c_str());
    return 2;
  }
  const std::string loadBefore = LoadAverage();
  fs::path dir = fs::temp_directory_path() / ("server-load-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const int port = FreeUdpPort();
  // Every bot connects from 127.0.0.1: lift the per-address limit for this run.
  std::ofstream(dir / "config.json") << R"({"server": {"bindAddress": "127.0.0.1", "maxConnectionsPerAddress": 0}})";
  const double end = warmup + seconds;

  json serverScript = {{"steps",
                        {{{"at", warmup}, {"meter", "reset"}},
                         {{"at", warmup + 0.001}, {"dump", (dir / "start.json").string()}},
                         {{"at", end}, {"dump", (dir / "end.json").string()}},
                         {{"at", end + 0.5}, {"quit", true}}}}};
  std::ofstream(dir / "server.script.json") << serverScript.dump();
  auto base = [&](const std::string& label) {
    fs::create_directories(dir / ("data-" + label));
    return game + " --headless --config " + (dir / "config.json").string() + " --data-dir " +
           (dir / ("data-" + label)).string() + " --script " + (dir / (label + ".script.json")).string();
  };
  // A child starts with this process's cores: take the server's while it is started, then the
  // clients' while they are, then our own again.
  cpu_set_t ownCpus;
  CPU_ZERO(&ownCpus);
  ::sched_getaffinity(0, sizeof ownCpus, &ownCpus);
  auto runOn = [&](const std::string& text, const cpu_set_t& cpus) {
    if (::sched_setaffinity(0, sizeof cpus, text == "any" ? &ownCpus : &cpus) != 0) {
      std::perror("server_load: sched_setaffinity");
      std::exit(1);
    }
  };
  std::vector<pid_t> pids;
  runOn(serverCpuText, serverCpus);
  pids.push_back(Spawn(base("server") + " --server --port " + std::to_string(port) + " --max-seconds " +
                       std::to_string(end + 3) + " >" + (dir / "server.log").string() + " 2>&1"));
  // Clients give up connecting after a few seconds: start them once the server listens (a loaded
  // machine, or a profiler around the server, can make that take a while).
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int st = 0;
    while (std::chrono::steady_clock::now() < until && ::waitpid(pids[0], &st, WNOHANG) == 0) {
      std::ifstream log(dir / "server.log");
      std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      if (text.find("listening on port") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  runOn(clientCpuText, clientCpus);
  for (int i = 0; i < clients; ++i) {
    std::string label = "Bot" + std::to_string(i);
    // Client clocks start later than the server's: their script ends when the server's does.
    json script = drive ? DriveScript(i, end + 30, 1000 + i) : BotScript(i, clients, end + 30, 1000 + i);
    if (i == 0) {
      // The observed client: its own frame meter over the window, a second short of it so that
      // the dump is written before the server ends the run.
      script["steps"].push_back({{"at", warmup}, {"meter", "reset"}});
      script["steps"].push_back({{"at", end - 1}, {"dump", (dir / "client.json").string()}});
    }
    std::ofstream(dir / (label + ".script.json")) << script.dump();
    pids.push_back(Spawn(base(label) + " --realtime --max-seconds " + std::to_string(end + 32) +
                         " --connect 127.0.0.1:" + std::to_string(port) + " --name " + label + " >" +
                         (dir / (label + ".log")).string() + " 2>&1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  runOn("any", ownCpus);
  // The server ends the run (its clock decides the window); then the clients are told to stop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(end + 20);
  int st0 = 0;
  while (::waitpid(pids[0], &st0, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The observed client may run a little behind the server's clock: give it time to write.
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!fs::exists(dir / "client.json") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string loadAfter = LoadAverage();
  for (size_t i = 1; i < pids.size(); ++i) ::kill(pids[i], SIGTERM);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (pid_t p : pids) {
    int st = 0;
    while (::waitpid(p, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(p, SIGKILL);
        ::waitpid(p, &st, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  json start = ReadJson(dir / "start.json"), stop = ReadJson(dir / "end.json");
  if (!start.is_object() || !stop.is_object()) {
    std::fprintf(stderr, "the server wrote no dumps; see %s\n", dir.string().c_str());
    return 1;
  }
  const json& s = stop["server"];
  const double window = stop["time"].get<double>() - start["time"].get<double>();
  const double bytes = Num(s, "wireBytesSent") - Num(start["server"], "wireBytesSent");
  const double datagrams = Num(s, "wireDatagramsSent") - Num(start["server"], "wireDatagramsSent");
  const double bytesIn = Num(s, "wireBytesReceived") - Num(start["server"], "wireBytesReceived");
  const double datagramsIn = Num(s, "wireDatagramsReceived") - Num(start["server"], "wireDatagramsReceived");
  const size_t players = stop["players"].size();
  const double meanPlayers = (static_cast<double>(start["players"].size()) + static_cast<double>(players)) / 2;
  const double perClient = meanPlayers > 0 ? 1.0 / window / meanPlayers : 0;
  const double payload = bytes * perClient, dgrams = datagrams * perClient;
  const double ip = payload + 28 * dgrams;
  const double payloadIn = bytesIn * perClient, dgramsIn = datagramsIn * perClient;
  const double share = Num(s, "cpuMsTotal") / (window * 1000.0);
  json client = ReadJson(dir / "client.json");
  const json cm = client.is_object() && client.contains("server") ? client["server"] : json::object();
  const double clientFrames = Num(cm, "frames");
  const double clientMean = clientFrames > 0 ? Num(cm, "cpuMsTotal") / clientFrames : 0;
  std::printf("clients started          %d (players on the server: %zu at the start, %zu at the end)\n", clients,
              start["players"].size(), players);
  if (drive) {
    size_t driven = 0;
    for (const json& v : stop.value("vehicles", json::array())) driven += v.value("driver", json()).is_string() ? 1 : 0;
    std::printf("cars on the server       %zu (%zu with a driver at the end)\n", stop.value("vehicles", json::array()).size(),
                driven);
  }
  std::printf("window                   %.1f s, %d frames\n", window, s["frames"].get<int>());
  std::printf("server CPU per frame     median %.3f ms, p99 %.3f ms, max %.3f ms\n", Num(s, "cpuMsMedian"),
              Num(s, "cpuMsP99"), Num(s, "cpuMsMax"));
  std::printf("server CPU share         %.2f %% of one core\n", share * 100);
  std::printf("server resident memory   %.1f MB\n", Num(s, "residentKB") / 1024.0);
  std::printf("sent to each client      %.0f B/s UDP payload in %.1f datagrams/s: %.0f B/s (%.2f KB/s) at the IP level\n",
              payload, dgrams, ip, ip / 1024.0);
  std::printf("received from each       %.0f B/s UDP payload in %.1f datagrams/s\n", payloadIn, dgramsIn);
  if (clientFrames > 0) {
    std::printf("client Bot0 per frame    mean %.3f ms, median %.3f ms, p99 %.3f ms (%.0f frames)\n", clientMean,
                Num(cm, "cpuMsMedian"), Num(cm, "cpuMsP99"), clientFrames);
  } else {
    std::printf("client Bot0 per frame    not measured (it wrote no dump)\n");
  }
  std::printf("machine load average     %s at the start, %s at the end (1/5/15 min)\n", loadBefore.c_str(),
              loadAfter.c_str());
  std::printf("cores                    server %s, clients %s\n", serverCpuText.c_str(), clientCpuText.c_str());
  std::printf(
      "summary mode=%s clients=%d players=%zu window_s=%.1f frames=%d server_median_ms=%.3f server_p99_ms=%.3f "
      "server_max_ms=%.3f server_core_pct=%.2f server_rss_mb=%.1f payload_Bps_per_client=%.0f "
      "datagrams_per_s_per_client=%.1f ip_Bps_per_client=%.0f in_payload_Bps_per_client=%.0f "
      "in_datagrams_per_s_per_client=%.1f client_mean_ms=%.3f client_median_ms=%.3f "
      "client_p99_ms=%.3f load_start=%s load_end=%s server_cpus=%s client_cpus=%s\n",
      drive ? "drive" : "walk", clients, players, window, s["frames"].get<int>(), Num(s, "cpuMsMedian"), Num(s, "cpuMsP99"), Num(s, "cpuMsMax"),
      share * 100, Num(s, "residentKB") / 1024.0, payload, dgrams, ip, payloadIn, dgramsIn, clientMean, Num(cm, "cpuMsMedian"),
      Num(cm, "cpuMsP99"), loadBefore.c_str(), loadAfter.c_str(), serverCpuText.c_str(), clientCpuText.c_str());
  std::error_code ec;
  if (!std::getenv("KEEP_SERVER_LOAD")) fs::remove_all(dir, ec);
  return 0;
}
