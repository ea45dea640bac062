/*
 * Keeps banned addresses in a SQLite table and mirrors them in the bans_ map, from which lookups
 * are answered. Open hands out a list only after the table exists and Load has filled the map. Ban
 * and Unban put the address in canonical form, drop expired entries, then change the table and
 * last the map, so a failed write leaves the map without that change.
 */
#include "engine/console/ban_list.h"

#include <arpa/inet.h>
#include <sqlite3.h>

#include "engine/core/log.h"

namespace engine::console {
namespace {

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // A failed prepare leaves stmt_ null; callers test for that before binding and read the reason
  // from the connection. Finalising null does nothing.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

// The end second itself is no longer banned: with until 1000, now 999 is still refused and now
// 1000 is expired. Zero never expires.
bool Expired(int64_t until, int64_t now) { return until != 0 && until <= now; }

}  // namespace

std::string CanonicalIPv4(const std::string& text) {
  if (text.empty() || text.size() > 15) return {};
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return {};
  char out[INET_ADDRSTRLEN] = {};
  if (!inet_ntop(AF_INET, &a, out, sizeof out)) return {};
  return out;
}

std::unique_ptr<BanList> BanList::Open(const std::filesystem::path& file, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot open the ban list \"" + file.string() + "\": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, and it must still be closed;
    // closing null does nothing.
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // From here the list owns the handle, so the failure return below closes it through the
  // destructor. SQLite reads the file lazily, so one that is no database shows up in these first
  // statements, not in the open above.
  std::unique_ptr<BanList> list(new BanList(db));
  if (!Exec(db,
            "CREATE TABLE IF NOT EXISTS bans (address TEXT PRIMARY KEY NOT NULL, until INTEGER NOT NULL, "
            "created INTEGER NOT NULL)",
            error) ||
      !list->Load(error)) {
    error = "the ban list \"" + file.string() + "\" cannot be used: " + error;
    return nullptr;
  }
  return list;
}

std::unique_ptr<BanList> BanList::OpenInMemory() {
  std::string error;
  auto list = Open(":memory:", error);
  if (!list) log::Error(error);
  return list;
}

BanList::~BanList() { sqlite3_close_v2(db_); }

bool BanList::Load(std::string& error) {
  Statement q(db_, "SELECT address, until FROM bans");
  if (!q) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    const unsigned char* a = sqlite3_column_text(q.get(), 0);
    std::string address = CanonicalIPv4(a ? reinterpret_cast<const char*>(a) : "");
    // Rows that hold no IPv4 address are skipped without an error. Expired rows are loaded too and
    // go at the next Expire.
    if (!address.empty()) bans_[address] = sqlite3_column_int64(q.get(), 1);
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool BanList::Ban(const std::string& address, int64_t untilUnix, int64_t nowUnix, std::string& error) {
  std::string a = CanonicalIPv4(address);
  if (a.empty()) {
    error = "not a numeric IPv4 address";
    return false;
  }
  Expire(nowUnix);
  Statement q(db_, "INSERT INTO bans (address, until, created) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(address) DO UPDATE SET until = excluded.until, created = excluded.created");
  if (!q) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_bind_text(q.get(), 1, a.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(q.get(), 2, untilUnix);
  sqlite3_bind_int64(q.get(), 3, nowUnix);
  if (sqlite3_step(q.get()) != SQLITE_DONE) {
    error = std::string("cannot store the ban: ") + sqlite3_errmsg(db_);
    return false;
  }
  bans_[a] = untilUnix;
  return true;
}

bool BanList::Unban(const std::string& address, int64_t nowUnix, std::string& error) {
  std::string a = CanonicalIPv4(address);
  // Expiring first makes a ban that has run out count as none: the result is false and error stays
  // untouched.
  Expire(nowUnix);
  if (a.empty() || !bans_.count(a)) return false;
  Statement q(db_, "DELETE FROM bans WHERE address = ?1");
  if (!q) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_bind_text(q.get(), 1, a.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(q.get()) != SQLITE_DONE) {
    error = std::string("cannot remove the ban: ") + sqlite3_errmsg(db_);
    return false;
  }
  bans_.erase(a);
  return true;
}

// Looks the text up as given, so the caller must pass the canonical form that Ban uses as the key.
bool BanList::IsBanned(const std::string& address, int64_t nowUnix) const {
  auto it = bans_.find(address);
  return it != bans_.end() && !Expired(it->second, nowUnix);
}

std::vector<BanEntry> BanList::List(int64_t nowUnix) const {
  std::vector<BanEntry> out;
  for (const auto& [a, until] : bans_) {
    if (!Expired(until, nowUnix)) out.push_back({a, until});
  }
  return out;
}

void BanList::Expire(int64_t nowUnix) {
  bool any = false;
  for (auto it = bans_.begin(); it != bans_.end();) {
    if (Expired(it->second, nowUnix)) {
      it = bans_.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  // The file is written only when the map lost an entry. A failed delete is just logged, because
  // the leftover row keeps its past end time and would still count as expired after a reload.
  if (!any) return;
  Statement q(db_, "DELETE FROM bans WHERE until != 0 AND until <= ?1");
  if (!q) return;
  sqlite3_bind_int64(q.get(), 1, nowUnix);
  if (sqlite3_step(q.get()) != SQLITE_DONE) log::Warning(std::string("ban list: ") + sqlite3_errmsg(db_));
}

}  // namespace engine::console
