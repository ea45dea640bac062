#pragma once
// ServiceStore: the web service's SQLite file (WAL, synchronous NORMAL). Every value reaches SQL as
// a bound parameter; statements are prepared once. One connection behind a mutex serves every
// request thread. Counts the replies need on every request (installs, today's activity) are kept
// in memory next to the tables, so a reply never scans a growing table.
//
// Tables:
//   reported_servers(address, port, players, version, updated)   game servers' setPlayersOnline
//   installs(id, game, install_date, recorded, day)              one row per acknowledged regInstal
//   activity(id, game, activity_date, recorded, day)             one row per acknowledged dailyActivity
//   clicks(id, from_game, number, line, recorded)                one row per clickAds
// `recorded` is Unix time; `day` is the service's local date "YYYY-MM-DD" at the moment of the record.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace websvc {

struct ReportedServer {
  std::string address;
  int port = 0;
  int players = 0;
  std::string version;
  std::time_t updated = 0;
};

class ServiceStore {
 public:
  ~ServiceStore();
  // nullptr (and *why) when the file cannot be opened or set up.
  static std::unique_ptr<ServiceStore> Open(const std::filesystem::path& file, std::string* why);

  // A game server's count. A new (address, port) is refused once the address has `maxPerAddress`
  // fresh entries or the table holds `maxTotal`; entries older than `staleBefore` make room.
  bool ReportServer(const ReportedServer& s, std::time_t staleBefore, int maxPerAddress, int maxTotal);
  std::vector<ReportedServer> FreshServers(std::time_t since);

  bool RecordInstall(const std::string& game, const std::string& installDate, std::time_t now, const std::string& day);
  bool RecordActivity(const std::string& game, const std::string& activityDate, std::time_t now, const std::string& day);
  bool RecordClick(const std::string& fromGame, int number, int line, std::time_t now);

  int64_t InstallCount();
  int64_t ActivityOn(const std::string& day);
  int64_t ClickCount();

 private:
  ServiceStore() = default;
  bool Exec(const char* sql);
  int64_t CountWhere(sqlite3_stmt* stmt, const std::string* day);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  struct Statements;
  std::unique_ptr<Statements> st_;
  int64_t installs_ = 0, clicks_ = 0;
  std::string activityDay_;
  int64_t activityOnDay_ = 0;
};

// The service's local date as "YYYY-MM-DD".
std::string LocalDay(std::time_t t);

}  // namespace websvc
