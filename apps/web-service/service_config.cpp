/*
 * Reads the JSON settings file over an existing ServiceConfig and builds the --help text from the
 * defaults. LoadConfigFile works on a copy: Take moves one key at a time into it, rows of servers
 * and promotions are checked as they are read, the scalar ranges after that, and the copy replaces
 * the caller's config at the end. Bad input at any of these steps throws, and the one catch turns
 * it into *why and false. Keys the code does not look up are passed over in silence.
 */
#include "apps/web-service/service_config.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace websvc {

using nlohmann::json;

bool ValidIdentifier(const std::string& s) {
  if (s.empty() || s.size() > 100) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

namespace {

// The limit of 64 counts bytes, not letters: 32 two-byte Cyrillic letters fill it. The loop takes
// unsigned char because the bytes of such letters are 0x80 and up; as signed char they would be
// negative and fail the test against 0x20.
bool NameText(const std::string& s) {
  if (s.empty() || s.size() > 64 || !ValidUtf8(s)) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == '~' || c == '|') return false;
  }
  return true;
}

// An empty version passes, so a server row may leave it out. Just the characters are looked at,
// not the shape: "1.20.3" passes, "1.2b" does not.
bool VersionText(const std::string& s) {
  if (s.size() > 16) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  return true;
}

// Copies one key into *out. A missing key leaves *out alone, which is how values from the layer
// below survive; a value of the wrong type throws and ends the whole load.
template <class T>
void Take(const json& j, const char* key, T* out) {
  if (!j.contains(key)) return;
  const json& v = j.at(key);
  // bool counts as integral but std::in_range does not take it, so it goes through the plain get()
  // below, which throws for anything but true or false.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    // A whole number that fits: 1.5 or 1e30 (cast unchecked) or 2^32 + 8443 (wrapped) would turn
    // into another value, and a negative byte count into a huge one.
    const bool fits = v.is_number_unsigned()  ? std::in_range<T>(v.get<uint64_t>())
                      : v.is_number_integer() ? std::in_range<T>(v.get<int64_t>())
                                              : false;
    // The parser keeps whole numbers from 0 up as unsigned and negative ones as signed, hence the
    // two branches. For a size_t, 2048 fits and -1 does not; 8443.0 is stored as a float and is
    // refused even for an int.
    if (!fits) throw std::runtime_error(std::string("\"") + key + "\" needs a whole number in range");
    *out = v.is_number_unsigned() ? static_cast<T>(v.get<uint64_t>()) : static_cast<T>(v.get<int64_t>());
  } else {
    *out = v.get<T>();
  }
}

}  // namespace

bool LoadConfigFile(const std::filesystem::path& file, ServiceConfig* config, std::string* why) {
  std::ifstream in(file);
  if (!in) {
    if (why) *why = "cannot read " + file.string();
    return false;
  }
  // A throw at the last key must leave the caller's settings as they were, so everything below
  // writes to this copy.
  ServiceConfig c = *config;
  try {
    json j = json::parse(in, nullptr, true, true);
    if (!j.is_object()) throw std::runtime_error("the file is not a JSON object");
    // These three pass through strings so that "" in the file counts as not set and keeps the
    // earlier path.
    std::string dataDir, cert, key;
    Take(j, "dataDir", &dataDir);
    if (!dataDir.empty()) c.dataDir = dataDir;
    Take(j, "bindAddress", &c.bindAddress);
    Take(j, "httpsPort", &c.httpsPort);
    Take(j, "httpPort", &c.httpPort);
    Take(j, "cert", &cert);
    Take(j, "key", &key);
    if (!cert.empty()) c.certFile = cert;
    if (!key.empty()) c.keyFile = key;
    Take(j, "threads", &c.threads);
    Take(j, "maxBodyBytes", &c.maxBodyBytes);
    Take(j, "maxFields", &c.form.maxFields);
    Take(j, "maxValueBytes", &c.form.maxValueBytes);
    Take(j, "ratePerSecond", &c.ratePerSecond);
    Take(j, "rateBurst", &c.rateBurst);
    Take(j, "reportTtlSeconds", &c.reportTtlSeconds);
    Take(j, "maxServersPerAddress", &c.maxServersPerAddress);
    Take(j, "maxReportedServers", &c.maxReportedServers);
    Take(j, "logRequests", &c.logRequests);
    Take(j, "metricsPort", &c.metricsPort);
    Take(j, "metricsBindAddress", &c.metricsBindAddress);
    if (j.contains("servers")) {
      // A list in the file replaces the earlier one instead of adding to it: "servers": [] leaves
      // none, while a file without the key keeps what was there.
      c.servers.clear();
      for (const json& s : j.at("servers")) {
        ListedServer l;
        Take(s, "name", &l.name);
        Take(s, "address", &l.address);
        Take(s, "port", &l.port);
        Take(s, "version", &l.version);
        Take(s, "players", &l.players);
        // A row without a name or an address fails here, because the fields start empty and
        // NameText refuses that. A missing port or player count keeps the struct's default and
        // passes.
        if (!NameText(l.name) || !NameText(l.address) || l.port < 1 || l.port > 65535 || !VersionText(l.version) ||
            l.players < 0 || l.players > 1000) {
          throw std::runtime_error("a row of \"servers\" needs a name, an address, a port 1-65535, a version of "
                                   "digits and dots and players 0-1000 (no \"~\" or \"|\")");
        }
        c.servers.push_back(l);
      }
    }
    if (j.contains("promotions")) {
      c.promotions.clear();
      for (const json& p : j.at("promotions")) {
        Promotion pr;
        Take(p, "numberLine", &pr.numberLine);
        Take(p, "number", &pr.number);
        Take(p, "storeId", &pr.storeId);
        // ValidIdentifier refuses an empty string, so a promotion without a storeId needs the
        // extra test to get through.
        if (pr.numberLine < 0 || pr.numberLine > 99 || pr.number < 0 || (!pr.storeId.empty() && !ValidIdentifier(pr.storeId))) {
          throw std::runtime_error("a row of \"promotions\" needs numberLine 0-99, number >= 0 and a storeId of "
                                   "letters, digits, \".\" and \"_\"");
        }
        c.promotions.push_back(pr);
      }
    }
    // Tests the merged settings, not just the keys in the file. A ratePerSecond of 0 must pass,
    // since it turns the limit off.
    if (c.httpsPort < 0 || c.httpsPort > 65535 || c.httpPort < 0 || c.httpPort > 65535 || c.threads < 1 ||
        c.metricsPort < 0 || c.metricsPort > 65535 ||
        c.threads > 1024 || c.maxBodyBytes < 64 || c.reportTtlSeconds < 1 || c.ratePerSecond < 0) {
      throw std::runtime_error("a port, the thread count, maxBodyBytes, reportTtlSeconds or ratePerSecond is out of range");
    }
  } catch (const std::exception& e) {
    if (why) *why = file.string() + ": " + e.what();
    return false;
  }
  *config = std::move(c);
  return true;
}

// The numbers, paths and addresses put in from `d` follow the struct's defaults by themselves. The
// "true" of logRequests and the "off" of the metrics port are plain text and have to be changed
// here by hand.
std::string HelpText() {
  ServiceConfig d;
  std::ostringstream o;
  o << "web-service: the game's web service (server list, players online, installs and daily activity,\n"
       "cross-promotion) over HTTPS and plain HTTP, storing its records in SQLite.\n\n"
       "usage: web-service [--data-dir DIR] [--https-port P] [--http-port Q] [--cert FILE --key FILE]\n"
       "                   [--bind ADDRESS] [--config FILE] [--metrics-port M]\n\n"
       "  --data-dir DIR   records (web-service.sqlite), banner pictures (myAds/AdsBaner_N.png) and a\n"
       "                   generated certificate live here (default " << d.dataDir.string() << ")\n"
       "  --https-port P   HTTPS port (default " << d.httpsPort << "; 0 turns it off)\n"
       "  --http-port Q    plain HTTP port (default " << d.httpPort << "; 0 turns it off)\n"
       "  --cert, --key    PEM certificate and key; without them a self-signed pair for 127.0.0.1 is made\n"
       "                   in the data folder (scripts/make-cert makes one to keep)\n"
       "  --bind ADDRESS   listen address (default " << d.bindAddress << ")\n"
       "  --metrics-port M /metrics and /healthz over plain HTTP on metricsBindAddress (default "
    << d.metricsBindAddress << "):M\n"
       "                   (default " << d.metricsPort << ", off)\n"
       "  --config FILE    settings file (JSON); the command line wins over it\n\n"
       "Settings file keys (defaults): dataDir, bindAddress, httpsPort, httpPort, cert, key,\n"
       "  threads (" << d.threads << "), maxBodyBytes (" << d.maxBodyBytes << "), maxFields (" << d.form.maxFields
    << "), maxValueBytes (" << d.form.maxValueBytes << "),\n"
       "  ratePerSecond (" << d.ratePerSecond << ", per client address; 0 off), rateBurst (" << d.rateBurst << "),\n"
       "  reportTtlSeconds (" << d.reportTtlSeconds << "), maxServersPerAddress (" << d.maxServersPerAddress
    << "), maxReportedServers (" << d.maxReportedServers << "),\n"
       "  logRequests (true), metricsPort (" << d.metricsPort << "), metricsBindAddress (" << d.metricsBindAddress
    << "),\n"
       "  servers: [{\"name\", \"address\", \"port\", \"version\", \"players\"}]   the operator's server list\n"
       "  promotions: [{\"numberLine\", \"number\", \"storeId\"}]              one promotion per language group\n\n"
       "Stops cleanly on SIGINT or SIGTERM. See docs/web-service.md.\n";
  return o.str();
}

}  // namespace websvc
