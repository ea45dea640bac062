#pragma once
// GameSession: a handful of game processes of one test (a dedicated server and headless clients,
// or one offline game) in a private temporary folder, on a free UDP port of 127.0.0.1.
//
//   GameSession s;
//   s.StartServer(8);                               // listens on s.port(), runs 8 s at most
//   s.StartClient("Red", {Step(3, "net", "shoot") ...}, 8);
//   ASSERT_TRUE(s.WaitAll(20));                     // every process ended by itself
//   nlohmann::json d = s.Dump("red-4");             // a dump written by the step Dump(4, "red-4")
//
// Every process gets its own data folder, script and log; scripts quit by themselves and each
// process is bounded by --max-seconds, and anything still running when the session ends is
// killed. Clients run with --realtime so that script times of different processes line up.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace itest {

using nlohmann::json;

class GameSession {
 public:
  GameSession();
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  int port() const { return port_; }
  void UsePort(int port) { port_ = port; }  // instead of the free one found at creation
  const std::filesystem::path& dir() const { return dir_; }

  // A step that writes the dump `name` (read back with Dump(name)).
  json DumpStep(double at, const std::string& name) const;

  // The dedicated server (its own script may dump too), bounded by maxSeconds.
  pid_t StartServer(double maxSeconds, std::vector<json> steps = {}, const std::string& extraArgs = "");
  // A headless client that joins 127.0.0.1:port() as `name` and plays `steps`, then quits.
  pid_t StartClient(const std::string& name, std::vector<json> steps, double quitAt, const std::string& extraArgs = "");
  // The offline game under `name`.
  pid_t StartOffline(const std::string& name, std::vector<json> steps, double quitAt);
  // A headless game that stays in the menu, plays `steps` in real time and quits; its data folder
  // is data-LABEL, so runs under one label are the starts of one player's game (`dataOf` names
  // another label whose data folder it takes instead). `extraArgs` go to the program.
  pid_t StartMenu(const std::string& label, std::vector<json> steps, double quitAt, const std::string& extraArgs = "",
                  const std::string& dataOf = "");
  // Settings laid over the session's (merge patch) for the processes started from now on.
  void Configure(const json& settings);

  // Waits until every started process has ended (false when the deadline passed first).
  bool WaitAll(double timeoutSeconds);
  // Waits until this one process has ended.
  bool Wait(pid_t pid, double timeoutSeconds);
  // Ends one process at once, as a crash or a pulled cable would.
  void Kill(pid_t pid);
  void Signal(pid_t pid, int sig);  // e.g. SIGTERM, to see the process end by itself
  int ExitCode(pid_t pid) const;

  json Dump(const std::string& name) const;  // null when the dump was not written
  std::string Log(pid_t pid) const;

 private:
  pid_t Spawn(const std::string& label, const std::string& args, const std::vector<json>& steps,
              const std::string& dataOf = "");
  json config_;
  std::filesystem::path dir_;
  int port_ = 0;
  std::map<pid_t, std::string> labels_;
  std::map<pid_t, int> exitCodes_;
};

// Script steps: {"at": at, "net": op, ...extra}, and any step at a time.
json Net(double at, const std::string& op, json extra = json::object());
json At(double at, json step);
// The health of the player named `name` in a dump, -1 when it is not there.
int HealthOf(const json& dump, const std::string& name);
// The player named `name` in a dump's "players" section, or null.
json PlayerIn(const json& dump, const std::string& name);
double Distance(const json& a, const json& b);  // between two [x, y, z] arrays
// The first value under `key` anywhere in `j` (depth first), or null.
json FindKey(const json& j, const std::string& key);

}  // namespace itest
