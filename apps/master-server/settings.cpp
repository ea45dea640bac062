/*
 * Builds the program's settings from three layers: the defaults in the struct, the JSON file, then
 * the command line. ParseSettings walks the arguments first and only remembers the values, then
 * applies the file, then lays the remembered values over it, so --config may stand anywhere.
 * ApplySettingsJson is also used by the console's reload. Failures travel as false or an empty
 * optional with a message in error, and the first one ends the work.
 */
#include "apps/master-server/settings.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace app {
namespace {

// from_chars stops at the first character that does not fit, so end must be the end of the text:
// "80x" is refused, and so is an empty text. port is written only on success.
bool ParsePort(const std::string& text, int& port) {
  int v = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 65535) return false;
  port = v;
  return true;
}

// T is deduced from the bounds and from out together, so the bounds must have the field's type: 0
// for an int, 0.0f for a float. A missing key counts as success and leaves out alone.
template <typename T>
bool ReadNumber(const nlohmann::json& j, const char* key, T low, T high, T& out, std::string& error) {
  if (!j.contains(key)) return true;
  const auto& v = j[key];
  if (!v.is_number()) {
    error = std::string("settings: \"") + key + "\" must be a number";
    return false;
  }
  // Compared as a double before the cast, so a number too large for T, such as 1e20 for a port, is
  // refused and never converted.
  double d = v.get<double>();
  if (d < static_cast<double>(low) || d > static_cast<double>(high)) {
    error = std::string("settings: \"") + key + "\" must be from " + std::to_string(low) + " to " +
            std::to_string(high);
    return false;
  }
  // The cast to int drops the fraction: 80.9 for a port becomes 80.
  out = static_cast<T>(d);
  return true;
}

}  // namespace

// The defaults are written out in this text, apart from the ones in the struct, so a changed
// default must be changed in both places.
const char* UsageText() {
  return "usage: master-server [--port P] [--bind ADDRESS] [--config FILE] [--data-dir DIR] [--metrics-port P]\n"
         "  --port P         UDP port to listen on (default 24500; 0 picks a free one)\n"
         "  --bind ADDRESS   local IPv4 address to listen on (default 0.0.0.0)\n"
         "  --metrics-port P serve /metrics and /healthz over HTTP on 127.0.0.1:P (default 0, off)\n"
         "  --config FILE    JSON settings (defaults): port (24500), bindAddress (\"0.0.0.0\"),\n"
         "                   frameMilliseconds (10), hostCheckDelaySeconds (60),\n"
         "                   hostCheckIntervalSeconds (3600), logLinesShown (20),\n"
         "                   maxConnections (500), maxHostsPerConnection (1),\n"
         "                   maxConnectionsPerAddress (8; 0 is no limit), requestsPerSecond (50),\n"
         "                   requestBurst (50), dataDir (below),\n"
         "                   metricsPort (0), metricsBindAddress (\"127.0.0.1\")\n"
         "  --data-dir DIR   bans, console audit log and control socket (default\n"
         "                   $XDG_DATA_HOME/opencity/master-server or ~/.local/share/opencity/master-server)\n"
         "Type \"help\" and Enter for the console's commands (\"reset\" or SIGHUP restarts the listener);\n"
         "Ctrl-C stops.\n";
}

// Writes into s as it goes, so after a failure the earlier keys may already be stored.
// ParseSettings then drops the whole object, and reload passes a copy. Keys with other names are
// ignored.
bool ApplySettingsJson(const std::string& text, MasterServerSettings& s, std::string& error) {
  // The last argument turns exceptions off: bad JSON gives a discarded value, which the next line
  // tests.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "settings: the file is not a JSON object";
    return false;
  }
  if (j.contains("bindAddress")) {
    if (!j["bindAddress"].is_string()) {
      error = "settings: \"bindAddress\" must be a string such as \"0.0.0.0\"";
      return false;
    }
    s.bindAddress = j["bindAddress"].get<std::string>();
  }
  if (j.contains("dataDir")) {
    if (!j["dataDir"].is_string()) {
      error = "settings: \"dataDir\" must be a string (a directory)";
      return false;
    }
    s.dataDir = j["dataDir"].get<std::string>();
  }
  if (j.contains("metricsBindAddress")) {
    if (!j["metricsBindAddress"].is_string()) {
      error = "settings: \"metricsBindAddress\" must be a string such as \"127.0.0.1\"";
      return false;
    }
    s.metricsBindAddress = j["metricsBindAddress"].get<std::string>();
  }
  // The && chain stops at the first bad key, so error describes that one.
  return ReadNumber(j, "port", 0, 65535, s.port, error) &&
         ReadNumber(j, "frameMilliseconds", 0, 1000, s.frameMilliseconds, error) &&
         ReadNumber(j, "hostCheckDelaySeconds", 0.0f, 1e6f, s.hostCheckDelaySeconds, error) &&
         ReadNumber(j, "hostCheckIntervalSeconds", 0.0f, 1e7f, s.hostCheckIntervalSeconds, error) &&
         ReadNumber(j, "logLinesShown", 0, 1000, s.logLinesShown, error) &&
         ReadNumber(j, "maxConnections", 1, 4000, s.maxConnections, error) &&
         ReadNumber(j, "maxHostsPerConnection", 1, 16, s.maxHostsPerConnection, error) &&
         ReadNumber(j, "maxConnectionsPerAddress", 0, 4000, s.maxConnectionsPerAddress, error) &&
         ReadNumber(j, "requestsPerSecond", 0.1f, 100000.0f, s.requestsPerSecond, error) &&
         ReadNumber(j, "requestBurst", 1, 100000, s.requestBurst, error) &&
         ReadNumber(j, "metricsPort", 0, 65535, s.metricsPort, error);
}

std::optional<MasterServerSettings> ParseSettings(const std::vector<std::string>& args, std::string& error) {
  MasterServerSettings s;
  // Optionals tell "not given" from any given value, so only options that were present override
  // the file. An option given twice keeps its last value.
  std::optional<std::string> port, bind, dataDir, metricsPort;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. a still refers to the option itself, which the error message names.
    auto value = [&](std::optional<std::string>& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::optional<std::string> config;
    if (a == "--help" || a == "-h") {
      // Does not end the loop: an unknown argument after --help is still an error.
      s.showHelp = true;
    } else if (a == "--port") {
      if (!value(port)) return std::nullopt;
    } else if (a == "--bind") {
      if (!value(bind)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(dataDir)) return std::nullopt;
    } else if (a == "--metrics-port") {
      if (!value(metricsPort)) return std::nullopt;
    } else if (a == "--config") {
      if (!value(config)) return std::nullopt;
      s.configPath = *config;
    } else {
      error = "unknown argument \"" + a + "\" (try --help)";
      return std::nullopt;
    }
  }
  if (!s.configPath.empty()) {
    std::ifstream in(s.configPath);
    if (!in) {
      error = "settings: cannot open \"" + s.configPath + "\"";
      return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!ApplySettingsJson(text.str(), s, error)) return std::nullopt;
  }
  // Applied after the file so that the command line wins: with port 25000 in the file and --port
  // 26000, s.port ends as 26000.
  if (port && !ParsePort(*port, s.port)) {
    error = "--port takes a number from 0 to 65535, not \"" + *port + "\"";
    return std::nullopt;
  }
  // The address is taken as text; main checks its form once all layers are merged.
  if (bind) s.bindAddress = *bind;
  if (dataDir) s.dataDir = *dataDir;
  if (metricsPort && !ParsePort(*metricsPort, s.metricsPort)) {
    error = "--metrics-port takes a number from 0 (off) to 65535, not \"" + *metricsPort + "\"";
    return std::nullopt;
  }
  return s;
}

}  // namespace app
