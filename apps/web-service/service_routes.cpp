/*
 * Turns a request's path, body and peer address into a Reply, with no HTTP code of its own. Post
 * limits and parses the body, picks a script by exact path, and hands the form to that script's
 * handler, which checks the fields it uses before writing to the store. Get serves banner pictures
 * from the data folder. The config and the store are held by reference, so both must outlive the
 * ServiceRoutes object; time comes through Now(), so a test can supply its own clock.
 */
#include "apps/web-service/service_routes.h"

#include <fstream>
#include <iterator>
#include <set>

#include "apps/web-service/form_body.h"
#include "apps/web-service/service_store.h"

namespace websvc {

namespace {

// The escape \x81 ends at 'h' because that is not a hex digit. A command spelled with a Latin "c"
// is a different string and does not match.
constexpr const char* kCheckInternet = "\xD1\x81heckInternetConnect";  // first letter Cyrillic es
constexpr size_t kMaxBannerBytes = 4 * 1024 * 1024;

Reply Text(std::string body, std::string command) {
  Reply r;
  r.body = std::move(body);
  r.command = std::move(command);
  return r;
}

Reply Bad(std::string command = {}) {
  Reply r;
  r.status = 400;
  r.command = std::move(command);
  return r;
}

// Only the names of commands we serve reach the log.
std::string KnownCommand(const std::string& c) {
  // A known command sent to the wrong script still keeps its name for the log; other text becomes
  // "".
  static const std::set<std::string> known = {kCheckInternet,  "getServersOnline", "setPlayersOnline", "getUserCount",
                                              "getUserToDay",  "regInstal",        "dailyActivity",    "internetConnect",
                                              "checkNewAds",   "checkLinkGame",    "clickAds"};
  return known.count(c) ? c : std::string();
}

// Digits and dots alone keep '|' and '~', the separators of ServerList, out of a reported version.
// An empty string fails, so a sender with no version must leave the field out.
bool VersionText(const std::string& s) {
  if (s.empty() || s.size() > 16) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  return true;
}

}  // namespace

// Nine digits reach at most 999999999, which fits a 32-bit long, so the sum cannot overflow before
// the range check. Leading zeros pass: "007" gives 7. On failure *out is left alone, so a caller's
// preset value survives.
bool ParseBounded(const std::string& s, int lo, int hi, int* out) {
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ValidShortDate(const std::string& s) {
  if (s.size() != 8 || s[2] != '.' || s[5] != '.') return false;
  int d = 0, m = 0, y = 0;
  if (!ParseBounded(s.substr(0, 2), 1, 31, &d) || !ParseBounded(s.substr(3, 2), 1, 12, &m) ||
      !ParseBounded(s.substr(6, 2), 0, 99, &y)) {
    return false;
  }
  // February has 29 here; the next check takes that day away outside leap years. "31.04.24" fails
  // on this table, "29.02.23" on the y % 4 test (23 % 4 is 3), and "29.02.24" passes. With
  // two-digit years read as 2000 to 2099, y % 4 is the full leap rule.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d > kDays[m - 1]) return false;
  if (m == 2 && d == 29 && y % 4 != 0) return false;
  return true;
}

ServiceRoutes::ServiceRoutes(const ServiceConfig& config, ServiceStore& store, std::function<std::time_t()> clock)
    : config_(config), store_(store), clock_(std::move(clock)) {}

Reply ServiceRoutes::Post(std::string_view path, std::string_view body, const std::string& peer) {
  FormFields form;
  // The size test comes first, so an oversized body is refused without being parsed.
  if (body.size() > config_.maxBodyBytes || !ParseForm(body, config_.form, &form, nullptr)) return Bad();
  const std::string* command = form.Get("command");
  if (!command) return Bad();
  if (path == "/MoxIndex.php") return MoxIndex(*command, form, peer);
  if (path == "/myScripts/GameInstal.php") return GameInstal(*command, form);
  if (path == "/myAds/sendClickAds.php") return ClickAds(*command, form);
  return Bad();
}

std::string ServiceRoutes::ServerList() {
  std::time_t now = Now();
  std::vector<ReportedServer> reported = store_.FreshServers(now - config_.reportTtlSeconds);
  std::string out;
  auto row = [&out](const std::string& name, const std::string& address, int port, int players,
                    const std::string& version) {
    out += name + "|" + address + "|" + std::to_string(port) + "|" + std::to_string(players) + "|" + version + "~";
  };
  // Marks reports already merged into a configured row, so the second loop does not list them
  // again.
  std::vector<bool> used(reported.size(), false);
  for (const ListedServer& l : config_.servers) {
    int players = l.players;
    std::string version = l.version;
    for (size_t i = 0; i < reported.size(); ++i) {
      if (reported[i].address == l.address && reported[i].port == l.port) {
        players = reported[i].players;
        // A report without a version leaves the configured one in place.
        if (!reported[i].version.empty()) version = reported[i].version;
        used[i] = true;
      }
    }
    row(l.name, l.address, l.port, players, version);
  }
  for (size_t i = 0; i < reported.size(); ++i) {
    if (used[i]) continue;
    const ReportedServer& r = reported[i];
    row("Server " + r.address + ":" + std::to_string(r.port), r.address, r.port, r.players, r.version);
  }
  return out;
}

Reply ServiceRoutes::MoxIndex(const std::string& command, const FormFields& form, const std::string& peer) {
  if (command == kCheckInternet) return Text("online", command);
  if (command == "getServersOnline") return Text(ServerList(), command);
  if (command == "getUserCount") return Text(std::to_string(store_.InstallCount()), command);
  if (command == "getUserToDay") return Text(std::to_string(store_.ActivityOn(LocalDay(Now()))), command);
  if (command == "setPlayersOnline") {
    // The address is the connection's own: a sender can only ever list itself.
    ReportedServer r;
    r.address = peer;
    r.port = 23;
    if (!ParseBounded(form.Value("curOnline"), 0, 1000, &r.players)) return Bad(command);
    // The port is optional: without the field the 23 set above stays, while a field that is
    // present but malformed is refused.
    if (const std::string* port = form.Get("port"); port && !ParseBounded(*port, 1, 65535, &r.port)) return Bad(command);
    if (const std::string* v = form.Get("version")) {
      if (!VersionText(*v)) return Bad(command);
      r.version = *v;
    }
    std::time_t now = Now();
    r.updated = now;
    // An empty peer is turned away before the store is asked. The cutoff comes from the same `now`
    // as r.updated, so a new report is fresh by its own cutoff.
    if (peer.empty() || !store_.ReportServer(r, now - config_.reportTtlSeconds, config_.maxServersPerAddress,
                                             config_.maxReportedServers)) {
      Reply full = Bad(command);
      full.status = 429;
      return full;
    }
    return Text("ok", command);
  }
  return Bad(KnownCommand(command));
}

Reply ServiceRoutes::GameInstal(const std::string& command, const FormFields& form) {
  if (command != "regInstal" && command != "dailyActivity") return Bad(KnownCommand(command));
  bool install = command == "regInstal";
  std::string game = form.Value("nameGame");
  std::string date = form.Value(install ? "dateInst" : "dateActivity");
  if (!ValidIdentifier(game) || !ValidShortDate(date)) return Bad(command);
  // Read once, so the Unix time and the local day stored in a row agree even when the request
  // falls on midnight.
  std::time_t now = Now();
  bool ok = install ? store_.RecordInstall(game, date, now, LocalDay(now)) : store_.RecordActivity(game, date, now, LocalDay(now));
  if (!ok) {
    Reply r = Bad(command);
    r.status = 503;
    return r;
  }
  return Text(install ? "instReg" : "activityReg", command);
}

Reply ServiceRoutes::ClickAds(const std::string& command, const FormFields& form) {
  if (command == "internetConnect") return Text("online", command);
  int line = 0;
  if (command == "checkNewAds" || command == "checkLinkGame") {
    if (!ParseBounded(form.Value("numberLine"), 0, 99, &line)) return Bad(command);
    // The first promotion for the line wins; later duplicates have no effect. A line without a
    // promotion still gets a 200, with "0" or an empty body.
    for (const Promotion& p : config_.promotions) {
      if (p.numberLine == line) return Text(command == "checkNewAds" ? std::to_string(p.number) : p.storeId, command);
    }
    return Text(command == "checkNewAds" ? "0" : "", command);
  }
  if (command == "clickAds") {
    int number = 0;
    std::string from = form.Value("fromGame");
    if (!ValidIdentifier(from) || !ParseBounded(form.Value("numberAdsServer"), 0, 1000000000, &number) ||
        !ParseBounded(form.Value("numberLine"), 0, 99, &line)) {
      return Bad(command);
    }
    if (!store_.RecordClick(from, number, line, Now())) {
      Reply r = Bad(command);
      r.status = 503;
      return r;
    }
    return Text("ok", command);
  }
  return Bad(KnownCommand(command));
}

Reply ServiceRoutes::Get(std::string_view path) {
  constexpr std::string_view kPrefix = "/myAds/AdsBaner_", kSuffix = ".png";
  Reply r;
  r.status = 404;
  // The length test must run first: it keeps the substr offsets from wrapping below zero, and its
  // "<=" demands at least one character between prefix and suffix.
  if (path.size() <= kPrefix.size() + kSuffix.size() || path.substr(0, kPrefix.size()) != kPrefix ||
      path.substr(path.size() - kSuffix.size()) != kSuffix) {
    return r;
  }
  std::string number(path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size()));
  int line = 0;
  // The round trip allows one spelling per picture: "07" parses to 7, which prints as "7" and
  // differs, so it stays a 404.
  if (!ParseBounded(number, 0, 99, &line) || std::to_string(line) != number) return r;
  // The file name is rebuilt from the number, never taken from the request.
  std::ifstream in(config_.dataDir / "myAds" / ("AdsBaner_" + std::to_string(line) + ".png"), std::ios::binary);
  if (!in) return r;
  std::string bytes;
  char buf[8192];
  // The last read usually comes up short and sets the fail state, so gcount() is what saves the
  // tail. A file of 10000 bytes arrives as 8192, then 1808, then 0, which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    // The status is still 404 here, so a picture over the limit is answered as if it were absent.
    if (bytes.size() > kMaxBannerBytes) return r;
  }
  r.status = 200;
  r.body = std::move(bytes);
  r.contentType = "image/png";
  return r;
}

}  // namespace websvc
