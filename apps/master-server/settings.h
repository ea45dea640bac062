#pragma once
// MasterServerSettings: what the master-server program is started with. Defaults, then the JSON
// settings file (--config), then the command line; a later source wins. Nothing is written back.
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr int kDefaultMasterServerPort = 24500;

struct MasterServerSettings {
  int port = kDefaultMasterServerPort;
  std::string bindAddress = "0.0.0.0";
  int frameMilliseconds = 10;         // longest wait between frames; traffic ends it at once
  float hostCheckDelaySeconds = 60;   // probe delay after a registration or a lost host
  float hostCheckIntervalSeconds = 3600;
  int logLinesShown = 20;             // event log lines on the terminal screen
  int maxConnections = 500;           // lobby connections held at once (menus and hosts)
  int maxHostsPerConnection = 1;      // hosts one lobby connection may register
  int maxConnectionsPerAddress = 8;   // lobby connections one address may hold (0: no limit)
  float requestsPerSecond = 50;       // lobby messages one connection is answered a second ...
  int requestBurst = 50;              // ... and at once after a quiet spell; the rest are dropped
  int metricsPort = 0;                // /metrics and /healthz over HTTP; 0: off
  std::string metricsBindAddress = "127.0.0.1";
  std::string configPath;
  std::string dataDir;                // bans, audit log, control socket; "": the default place
  bool showHelp = false;
};

// Parses argv. On a bad argument or settings file returns nothing and fills `error` with a message
// that says what to fix.
std::optional<MasterServerSettings> ParseSettings(const std::vector<std::string>& args, std::string& error);
// Applies the keys of a settings file's JSON text; false with `error` on bad JSON or a bad value.
bool ApplySettingsJson(const std::string& text, MasterServerSettings& settings, std::string& error);

const char* UsageText();

}  // namespace app
