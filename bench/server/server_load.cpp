// server_load: starts a dedicated server and N headless clients that walk about and shoot (or,
// with --drive, each drive a car of their own) for a bounded time, then reports the server's CPU
// per frame (median, 99th percentile), its memory and the bytes per second it sent to each client.
// Everything runs on 127.0.0.1.
//
//   server_load [--clients 50] [--seconds 60] [--warmup 6] [--drive] [--game PATH]
//
// The server measures itself (its "server" dump section: main-thread CPU between frame starts);
// the window starts once every client had time to join.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "tests/support/free_udp_port.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using testsupport::FreeUdpPort;

pid_t Spawn(const std::string& cmd) {
  std::string full = "exec " + cmd;
  const char* argv[] = {"/bin/sh", "-c", full.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  return pid;
}

// A bot's script: a new walking direction every 2 s, a shot effect every 0.5 s, a shot at
// another bot every second, a respawn request every 5 s (so the dead get up again).
json BotScript(int index, int clients, double endAt, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dir(-1, 1);
  std::uniform_int_distribution<int> other(0, clients - 1);
  json steps = json::array();
  for (double t = 2; t < endAt; t += 0.5) {
    if (std::fmod(t, 2.0) < 0.25) {
      steps.push_back({{"at", t}, {"joystick", "MoveJoystick"}, {"x", dir(rng)}, {"y", dir(rng)}});
    }
    steps.push_back({{"at", t + 0.01}, {"net", "shotfx"}});
    if (std::fmod(t, 1.0) < 0.25) {
      int o = other(rng);
      if (o == index) o = (o + 1) % clients;
      steps.push_back({{"at", t + 0.02}, {"net", "shoot"}, {"target", "Bot" + std::to_string(o)}, {"amount", 5}});
    }
    if (std::fmod(t, 5.0) < 0.25) steps.push_back({{"at", t + 0.03}, {"net", "respawn"}});
  }
  steps.push_back({{"at", endAt}, {"quit", true}});
  return {{"seed", seed}, {"steps", steps}};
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
  steps.push_back({{"at", 1.5}, {"net", "teleport"}, {"position", {x, 0.1, z}}});
  steps.push_back({{"at", 2.0}, {"net", "car"}, {"model", 1 + index % 4}});
  // The car comes 3 m to the side; a step toward it brings it within reach.
  steps.push_back({{"at", 4.0}, {"net", "teleport"}, {"position", {x + 1.4, 0.1, z}}});
  steps.push_back({{"at", 5.0}, {"press", "ButtonVehicleUse"}});
  bool forward = true;
  for (double t = 5.5 + jitter(rng); t < endAt - 1; t += 3.5) {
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

}  // namespace

int main(int argc, char** argv) {
  int clients = 50;
  double seconds = 60, warmup = -1;
  bool drive = false;
  std::string game = GAME_BIN;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--drive") {
      drive = true;
      continue;
    }
    if (i + 1 >= argc) a = "--help";
    else ++i;
    if (a == "--clients") clients = std::max(1, std::atoi(argv[i]));
    else if (a == "--seconds") seconds = std::max(1.0, std::atof(argv[i]));
    else if (a == "--warmup") warmup = std::max(1.0, std::atof(argv[i]));
    else if (a == "--game") game = argv[i];
    else {
      std::fprintf(stderr, "usage: server_load [--clients N] [--seconds S] [--warmup W] [--drive] [--game PATH]\n");
      return 2;
    }
  }
  // Drivers need a few seconds more to make their cars and get in before the window opens.
  if (warmup < 0) warmup = drive ? 12 : 6;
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
  std::vector<pid_t> pids;
  pids.push_back(Spawn(base("server") + " --server --port " + std::to_string(port) + " --max-seconds " +
                       std::to_string(end + 3) + " >" + (dir / "server.log").string() + " 2>&1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < clients; ++i) {
    std::string label = "Bot" + std::to_string(i);
    // Client clocks start later than the server's: their script ends when the server's does.
    const json script = drive ? DriveScript(i, end + 30, 1000 + i) : BotScript(i, clients, end + 30, 1000 + i);
    std::ofstream(dir / (label + ".script.json")) << script.dump();
    pids.push_back(Spawn(base(label) + " --realtime --max-seconds " + std::to_string(end + 32) +
                         " --connect 127.0.0.1:" + std::to_string(port) + " --name " + label + " >" +
                         (dir / (label + ".log")).string() + " 2>&1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The server ends the run (its clock decides the window); then the clients are told to stop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(end + 20);
  int st0 = 0;
  while (::waitpid(pids[0], &st0, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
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
  const double bytes = s["wireBytesSent"].get<double>() - start["server"]["wireBytesSent"].get<double>();
  const size_t players = stop["players"].size();
  const double meanPlayers = (static_cast<double>(start["players"].size()) + static_cast<double>(players)) / 2;
  const double perClient = meanPlayers > 0 ? bytes / window / meanPlayers : 0;
  const double share = s["cpuMsTotal"].get<double>() / (window * 1000.0);
  std::printf("clients started          %d (players on the server: %zu at the start, %zu at the end)\n", clients,
              start["players"].size(), players);
  if (drive) {
    size_t driven = 0;
    for (const json& v : stop.value("vehicles", json::array())) driven += v.value("driver", json()).is_string() ? 1 : 0;
    std::printf("cars on the server       %zu (%zu with a driver at the end)\n", stop.value("vehicles", json::array()).size(),
                driven);
  }
  std::printf("window                   %.1f s, %d frames\n", window, s["frames"].get<int>());
  std::printf("server CPU per frame     median %.3f ms, p99 %.3f ms, max %.3f ms\n", s["cpuMsMedian"].get<double>(),
              s["cpuMsP99"].get<double>(), s["cpuMsMax"].get<double>());
  std::printf("server CPU share         %.2f %% of one core\n", share * 100);
  std::printf("server resident memory   %.1f MB\n", s["residentKB"].get<double>() / 1024.0);
  std::printf("sent to each client      %.0f B/s (%.2f KB/s)\n", perClient, perClient / 1024.0);
  std::error_code ec;
  if (!std::getenv("KEEP_SERVER_LOAD")) fs::remove_all(dir, ec);
  return 0;
}
