// Any bytes as a command line or one of its values: "HOST:PORT" as --connect and --master take
// it, the whole argument lists of the game, the master server and the web service, a load tool's
// number, a saved time stamp. Never a crash; what is accepted is within its range and reads back
// the same; what is refused says why.
//
// Input: byte 0 picks the reader; for the argument list the rest is split at zero bytes.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cstdio>
#include <sstream>

#include "apps/game/command_line.h"
#include "apps/master-server/settings.h"
#include "apps/web-service/command_line.h"
#include "bench/support/load_args.h"
#include "engine/core/log.h"
#include "game/boot/launch.h"
#include "game/lobby/network_master_client.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void HostPort(const std::string& text) {
  std::string host = "unchanged";
  int port = -7;
  if (!game::ParseHostPort(text, &host, &port)) {
    Check(host == "unchanged" && port == -7);
    return;
  }
  Check(!host.empty() && port >= 1 && port <= 65535);
  std::string again;
  int againPort = 0;
  Check(game::ParseHostPort(host + ":" + std::to_string(port), &again, &againPort));
  Check(again == host && againPort == port);
}

// A --config value names a file; the fuzzer's own small settings file stands in for any name so
// that no input reads the machine's files.
std::string SettingsFile() {
  static const std::string path = [] {
    auto p = std::filesystem::temp_directory_path() / ("command_lines_fuzz." + std::to_string(getpid()) + ".json");
    std::ofstream(p) << R"({"port": 24600, "maxConnections": 40, "bindAddress": "127.0.0.1"})";
    return p.string();
  }();
  return path;
}

// The argument list: the text split at zero bytes, each --config naming the stand-in file.
std::vector<std::string> Args(const std::string& text) {
  std::vector<std::string> args(1);
  for (char c : text) {
    if (c == '\0') {
      args.emplace_back();
    } else {
      args.back() += c;
    }
  }
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--config") args[i + 1] = SettingsFile();
  }
  return args;
}

// argv as main() gets it: the program's name first.
std::vector<const char*> Argv(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"program"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return argv;
}

void GameArgs(const std::string& text) {
  const std::vector<std::string> args = Args(text);
  const std::vector<const char*> argv = Argv(args);
  CommandLine line;
  std::ostringstream out, err;
  const int rc = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, out, err);
  if (rc >= 0) {
    Check(rc == 0 || rc == 2);
    return;
  }
  Check(line.app.frameTime > 0 && line.app.frameTime <= 0.25f);
  Check(std::isfinite(line.app.maxSeconds) && line.app.maxSeconds >= 0);
  Check(line.game.port >= -1 && line.game.port <= 65535);
  Check(line.game.maxPlayers == 0 || (line.game.maxPlayers >= 1 && line.game.maxPlayers <= 50));
  Check(!(line.realtime && line.unpaced));
}

void WebServiceArgs(const std::string& text) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  const std::vector<std::string> args = Args(text);
  const std::vector<const char*> argv = Argv(args);
  websvc::ServiceConfig config;
  const int rc = websvc::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &config, sink, sink);
  if (rc >= 0) {
    Check(rc == 0 || rc == 2);
    return;
  }
  Check(config.httpsPort >= 0 && config.httpsPort <= 65535 && config.httpPort >= 0 && config.httpPort <= 65535);
}

void MasterArgs(const std::string& text) {
  std::vector<std::string> args = Args(text);
  std::string error;
  auto s = app::ParseSettings(args, error);
  if (!s) {
    Check(!error.empty());
    return;
  }
  Check(s->port >= 0 && s->port <= 65535);
  Check(s->maxConnections >= 1 && s->maxHostsPerConnection >= 1);
}

void LoadNumber(const uint8_t* data, size_t size) {
  if (size < 2) return;
  static const double kRanges[][2] = {{1, 200}, {0, 1e7}, {0.5, 300}, {1, 3600}, {-1, 1}};
  const auto& range = kRanges[data[0] % 5];
  const bool whole = data[1] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  double out = -12345;
  std::string error;
  if (!loadargs::ParseNumber("--clients", text.c_str(), range[0], range[1], whole, out, error)) {
    Check(!error.empty() && out == -12345);
    return;
  }
  Check(std::isfinite(out) && out >= range[0] && out <= range[1]);
  if (whole) Check(out == std::floor(out));
}

void Stamp(const std::string& text) {
  int64_t out = -1;
  if (!game::ParseStamp(text, &out)) return;
  Check(out >= 0);
  Check(!text.empty() && text.find_first_not_of("0123456789") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  engine::log::SetQuiet(true);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0: HostPort(text); break;
    case 1: MasterArgs(text); break;
    case 2: LoadNumber(data + 1, size - 1); break;
    case 3: Stamp(text); break;
    case 4: GameArgs(text); break;
    case 5: WebServiceArgs(text); break;
  }
  return 0;
}
