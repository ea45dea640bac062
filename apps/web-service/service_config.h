#pragma once
// The web service's settings: built-in defaults, then a settings file (--config FILE, JSON), then
// the command line. The defaults match the game's shipped settings: HTTPS on 8443 and plain HTTP
// on 8080, both on 127.0.0.1.
#include <filesystem>
#include <string>
#include <vector>

#include "apps/web-service/form_body.h"

namespace websvc {

// A row of the operator's server table (the settings file's "servers").
struct ListedServer {
  std::string name;
  std::string address;
  int port = 23;
  std::string version;
  int players = 0;  // shown until the server itself reports
};

// The promotion of one language group (the settings file's "promotions").
struct Promotion {
  int numberLine = 0;   // 0 other languages, 1 Russian
  int number = 0;       // what checkNewAds answers
  std::string storeId;  // what checkLinkGame answers
};

struct ServiceConfig {
  std::filesystem::path dataDir = "web-service-data";
  std::string bindAddress = "127.0.0.1";
  int httpsPort = 8443;  // 0: no HTTPS
  int httpPort = 8080;   // 0: no plain HTTP
  std::filesystem::path certFile, keyFile;  // empty: a self-signed pair in the data folder
  int threads = 64;      // request threads (each keep-alive connection holds one while open)
  size_t maxBodyBytes = 2048;
  FormLimits form;
  double ratePerSecond = 50;  // per client address; 0 turns the limit off
  double rateBurst = 100;
  int reportTtlSeconds = 660;  // a game server reports every 300 s; two missed reports drop it
  int maxServersPerAddress = 16;
  int maxReportedServers = 500;
  bool logRequests = true;
  int metricsPort = 0;  // /metrics and /healthz over plain HTTP; 0: off
  std::string metricsBindAddress = "127.0.0.1";
  std::vector<ListedServer> servers;
  std::vector<Promotion> promotions;
};

// Lays the settings file over `config`. False (and *why) for a file that cannot be read, is not
// JSON, or holds a value of the wrong type or out of range; nothing is changed then.
bool LoadConfigFile(const std::filesystem::path& file, ServiceConfig* config, std::string* why);

// --help text: the command line and every setting with its default.
std::string HelpText();

// [A-Za-z0-9._]+, at most 100 characters: application identifiers.
bool ValidIdentifier(const std::string& s);

}  // namespace websvc
