/*
 * Runs game processes from one temporary folder, giving each a script and reading back its log and
 * dumps as files. The Start methods build the options and hand over to Spawn, which enters the pid
 * in labels_; once the process has been reaped, its pid is in exitCodes_ too. Waiting and
 * signalling check exitCodes_ first, because the system may reuse a reaped pid for another
 * process. Configure affects later starts, so it has to be called before them. The free functions
 * build script steps and search dumps.
 */
#include "game_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include "tests/support/free_udp_port.h"

extern char** environ;

namespace fs = std::filesystem;

namespace itest {

namespace {

using testsupport::FreeUdpPort;

}  // namespace

GameSession::GameSession() {
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("game-it-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  // The folder must exist before Configure writes config.json into it, as an ofstream creates no
  // directories.
  fs::create_directories(dir_);
  port_ = FreeUdpPort();
  // The server listens on loopback only.
  Configure({{"server", {{"bindAddress", "127.0.0.1"}}}});
}

// What still runs is killed and reaped before the folder goes, so it no longer writes there. With
// KEEP_GAME_SESSION set, even to an empty value, the folder stays.
GameSession::~GameSession() {
  for (auto& [pid, label] : labels_) {
    if (exitCodes_.count(pid)) continue;
    ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);
  }
  if (!std::getenv("KEEP_GAME_SESSION")) {
    // With an error_code remove_all reports a failed deletion without throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

json GameSession::DumpStep(double at, const std::string& name) const {
  return {{"at", at}, {"dump", (dir_ / (name + ".json")).string()}};
}

// The label names the script, the log and, unless dataOf is given, the data folder. A second start
// under one label overwrites the first two but finds the earlier data again.
pid_t GameSession::Spawn(const std::string& label, const std::string& args, const std::vector<json>& steps,
                         const std::string& dataOf) {
  fs::path script = dir_ / (label + ".script.json");
  json s = {{"seed", 1}, {"steps", steps}};
  // The temporary stream closes at the end of this statement, so the script is complete before the
  // process starts.
  std::ofstream(script) << s.dump();
  fs::path data = dir_ / ("data-" + (dataOf.empty() ? label : dataOf));
  fs::create_directories(data);
  // The shell splits this line at spaces, which lets args carry several options but means that a
  // label must contain none.
  std::string cmd = "exec " + std::string(GAME_BIN) + " --headless --data-dir " + data.string() + " --config " +
                    (dir_ / "config.json").string() + " --script " + script.string() + " " + args + " >" +
                    (dir_ / (label + ".log")).string() + " 2>&1";
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  labels_[pid] = label;
  return pid;
}

pid_t GameSession::StartServer(double maxSeconds, std::vector<json> steps, const std::string& extraArgs) {
  std::ostringstream a;
  a << "--server --port " << port_ << " --max-seconds " << maxSeconds << " " << extraArgs;
  return Spawn("server", a.str(), steps);
}

pid_t GameSession::StartClient(const std::string& name, std::vector<json> steps, double quitAt,
                               const std::string& extraArgs) {
  // The limit two seconds after the quit step is a backstop: quitAt 13 gives --max-seconds 15.
  steps.push_back({{"at", quitAt}, {"quit", true}});
  std::ostringstream a;
  a << "--realtime --max-seconds " << quitAt + 2 << " --connect 127.0.0.1:" << port_ << " --name " << name << " "
    << extraArgs;
  return Spawn(name, a.str(), steps);
}

void GameSession::Configure(const json& settings) {
  // A merge patch joins nested objects, replaces arrays whole and removes a key whose new value is
  // null. Setting another key under "server" therefore keeps bindAddress.
  config_.merge_patch(settings);
  std::ofstream(dir_ / "config.json") << config_.dump();
}

pid_t GameSession::StartMenu(const std::string& label, std::vector<json> steps, double quitAt,
                             const std::string& extraArgs, const std::string& dataOf) {
  steps.push_back({{"at", quitAt}, {"quit", true}});
  std::ostringstream a;
  a << "--realtime --max-seconds " << quitAt + 2 << " " << extraArgs;
  return Spawn(label, a.str(), steps, dataOf);
}

pid_t GameSession::StartOffline(const std::string& name, std::vector<json> steps, double quitAt) {
  steps.push_back({{"at", quitAt}, {"quit", true}});
  std::ostringstream a;
  a << "--max-seconds " << quitAt + 2 << " --offline " << name;
  return Spawn(name, a.str(), steps);
}

// Polls all processes in turn. True means that they ended, not that they succeeded; ExitCode tells
// that.
bool GameSession::WaitAll(double timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    bool running = false;
    for (auto& [pid, label] : labels_) {
      if (exitCodes_.count(pid)) continue;
      int st = 0;
      pid_t r = ::waitpid(pid, &st, WNOHANG);
      if (r == pid) {
        // Death by a signal is stored as 128 plus its number, so SIGKILL (9) gives 137, the value
        // Kill records as well.
        exitCodes_[pid] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      } else {
        running = true;
      }
    }
    if (!running) return true;
    // Tested after a full pass, so even a timeout of 0 collects what has already ended.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool GameSession::Wait(pid_t pid, double timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!exitCodes_.count(pid)) {
    int st = 0;
    if (::waitpid(pid, &st, WNOHANG) == pid) {
      exitCodes_[pid] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void GameSession::Kill(pid_t pid) {
  if (exitCodes_.count(pid)) return;
  ::kill(pid, SIGKILL);  // the shell execs the game, so this is the game itself
  int st = 0;
  ::waitpid(pid, &st, 0);
  exitCodes_[pid] = 128 + SIGKILL;
}

void GameSession::Signal(pid_t pid, int sig) {
  if (!exitCodes_.count(pid)) ::kill(pid, sig);
}

int GameSession::ExitCode(pid_t pid) const {
  auto it = exitCodes_.find(pid);
  return it == exitCodes_.end() ? -1 : it->second;
}

json GameSession::Dump(const std::string& name) const {
  std::ifstream in(dir_ / (name + ".json"));
  if (!in) return nullptr;
  // The false turns parse exceptions off: incomplete text yields a discarded value, and a caller
  // can poll until the dump is whole.
  json d = json::parse(in, nullptr, false);
  return d.is_discarded() ? json(nullptr) : d;  // half written: not there yet
}

std::string GameSession::Log(pid_t pid) const {
  auto it = labels_.find(pid);
  if (it == labels_.end()) return {};
  std::ifstream in(dir_ / (it->second + ".log"));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

json PlayerIn(const json& dump, const std::string& name) {
  if (!dump.is_object() || !dump.contains("players")) return nullptr;
  for (const json& p : dump["players"]) {
    if (p.value("name", "") == name) return p;
  }
  return nullptr;
}

// Both arrays need three numbers; [0,0,0] and [3,0,4] give the root of 9 + 0 + 16, which is 5.
double Distance(const json& a, const json& b) {
  double s = 0;
  for (int i = 0; i < 3; ++i) {
    double d = a[i].get<double>() - b[i].get<double>();
    s += d * d;
  }
  return std::sqrt(s);
}

json FindKey(const json& j, const std::string& key) {
  if (j.is_object()) {
    // An object's own key wins over its children: in {"a": {"x": 1}, "x": 2} the search for x
    // gives 2. A null found deeper down counts as no hit, and the search goes on.
    if (j.contains(key)) return j[key];
    for (const auto& [k, v] : j.items()) {
      json hit = FindKey(v, key);
      if (!hit.is_null()) return hit;
    }
  } else if (j.is_array()) {
    for (const json& v : j) {
      json hit = FindKey(v, key);
      if (!hit.is_null()) return hit;
    }
  }
  return nullptr;
}

json Net(double at, const std::string& op, json extra) {
  // Written after extra is filled, so these two replace an "at" or "net" it already holds.
  extra["at"] = at;
  extra["net"] = op;
  return extra;
}

json At(double at, json step) {
  step["at"] = at;
  return step;
}

int HealthOf(const json& dump, const std::string& name) {
  json p = PlayerIn(dump, name);
  // The -1 keeps an absent player apart from a dead one, whose health is 0.
  return p.is_object() ? p.value("health", -1) : -1;
}

}  // namespace itest
