/*
 * Stores server reports, installs, activity and clicks through one SQLite connection and a set of
 * prepared statements. Open must finish first: it creates the tables, prepares the statements
 * against them and loads the running totals. After that the public methods take mutex_, bind and
 * step a statement through Use, and adjust the in-memory counters after a successful insert. The
 * statements are shared, so their use has to stay under that lock.
 */
#include "apps/web-service/service_store.h"

#include <sqlite3.h>

#include <cstdio>

namespace websvc {

namespace {

// IF NOT EXISTS lets this run at each Open without touching stored rows. The key (address, port)
// is what the report upsert conflicts on, and activity_by_day serves the count for a single day.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS reported_servers(
  address TEXT NOT NULL, port INTEGER NOT NULL, players INTEGER NOT NULL, version TEXT NOT NULL,
  updated INTEGER NOT NULL, PRIMARY KEY(address, port)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS installs(
  id INTEGER PRIMARY KEY, game TEXT NOT NULL, install_date TEXT NOT NULL, recorded INTEGER NOT NULL, day TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS activity(
  id INTEGER PRIMARY KEY, game TEXT NOT NULL, activity_date TEXT NOT NULL, recorded INTEGER NOT NULL, day TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS activity_by_day ON activity(day);
CREATE TABLE IF NOT EXISTS clicks(
  id INTEGER PRIMARY KEY, from_game TEXT NOT NULL, number INTEGER NOT NULL, line INTEGER NOT NULL, recorded INTEGER NOT NULL);
)";

// Binds every parameter by position; resets the statement when it goes out of scope.
struct Use {
  sqlite3_stmt* s;
  explicit Use(sqlite3_stmt* stmt) : s(stmt) {}
  // A statement left on a row stays active, which holds its read open and makes the next bind
  // fail, so the reset has to happen on each way out of a scope. Clearing the bindings keeps old
  // values from reaching the next use.
  ~Use() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  Use& Text(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
    // Parameter positions count from 1.
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Use& Int(int i, int64_t v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  int Step() { return sqlite3_step(s); }
};

}  // namespace

struct ServiceStore::Statements {
  sqlite3_stmt* report = nullptr;
  sqlite3_stmt* existing = nullptr;
  sqlite3_stmt* perAddress = nullptr;
  sqlite3_stmt* total = nullptr;
  sqlite3_stmt* purge = nullptr;
  sqlite3_stmt* fresh = nullptr;
  sqlite3_stmt* install = nullptr;
  sqlite3_stmt* activity = nullptr;
  sqlite3_stmt* click = nullptr;
  sqlite3_stmt* countInstalls = nullptr;
  sqlite3_stmt* countActivity = nullptr;
  sqlite3_stmt* countClicks = nullptr;
  ~Statements() {
    // Finalizing a null statement does nothing, so this also cleans up after an Open that failed
    // partway through preparing.
    for (sqlite3_stmt* s : {report, existing, perAddress, total, purge, fresh, install, activity, click, countInstalls,
                            countActivity, countClicks}) {
      sqlite3_finalize(s);
    }
  }
};

// The text must keep the same form as the `day` columns, since days are compared as strings.
// tm_year counts from 1900 and tm_mon from 0, so 124, 0, 5 becomes "2024-01-05".
std::string LocalDay(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // Three ints of up to 11 characters, two dashes and the terminator need 36 bytes at most.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

ServiceStore::~ServiceStore() {
  // Statements go before their connection; sqlite3_close_v2 would otherwise put off the real close
  // until the last one is finalized.
  st_.reset();
  if (db_) sqlite3_close_v2(db_);
}

bool ServiceStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::unique_ptr<ServiceStore> ServiceStore::Open(const std::filesystem::path& file, std::string* why) {
  std::unique_ptr<ServiceStore> s(new ServiceStore());
  // The message is copied into *why while the handle still exists; returning from Open then
  // destroys `s`, which closes it. SQLite usually supplies a handle even when opening fails, so
  // the error text can be read from it.
  auto fail = [&](const std::string& text) {
    if (why) *why = text + (s->db_ ? std::string(": ") + sqlite3_errmsg(s->db_) : std::string());
    return nullptr;
  };
  if (sqlite3_open_v2(file.c_str(), &s->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    return fail("cannot open " + file.string());
  }
  // Waits up to 2000 ms for another connection's lock instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(s->db_, 2000);
  if (!s->Exec("PRAGMA journal_mode=WAL") || !s->Exec("PRAGMA synchronous=NORMAL") || !s->Exec(kSchema)) {
    return fail("cannot set up " + file.string());
  }
  s->st_ = std::make_unique<Statements>();
  Statements& t = *s->st_;
  struct Prep {
    sqlite3_stmt** out;
    const char* sql;
  } preps[] = {
      {&t.report,
       "INSERT INTO reported_servers(address, port, players, version, updated) VALUES(?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(address, port) DO UPDATE SET players = excluded.players, version = excluded.version, "
       "updated = excluded.updated"},
      {&t.existing, "SELECT 1 FROM reported_servers WHERE address = ?1 AND port = ?2"},
      {&t.perAddress, "SELECT COUNT(*) FROM reported_servers WHERE address = ?1 AND updated >= ?2"},
      {&t.total, "SELECT COUNT(*) FROM reported_servers"},
      {&t.purge, "DELETE FROM reported_servers WHERE updated < ?1"},
      {&t.fresh,
       "SELECT address, port, players, version, updated FROM reported_servers WHERE updated >= ?1 "
       "ORDER BY address, port"},
      {&t.install, "INSERT INTO installs(game, install_date, recorded, day) VALUES(?1, ?2, ?3, ?4)"},
      {&t.activity, "INSERT INTO activity(game, activity_date, recorded, day) VALUES(?1, ?2, ?3, ?4)"},
      {&t.click, "INSERT INTO clicks(from_game, number, line, recorded) VALUES(?1, ?2, ?3, ?4)"},
      {&t.countInstalls, "SELECT COUNT(*) FROM installs"},
      {&t.countActivity, "SELECT COUNT(*) FROM activity WHERE day = ?1"},
      {&t.countClicks, "SELECT COUNT(*) FROM clicks"},
  };
  for (auto& p : preps) {
    // Has to follow kSchema, because preparing a statement fails when its table does not exist.
    if (sqlite3_prepare_v3(s->db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.out, nullptr) != SQLITE_OK) {
      return fail("cannot prepare the service's statements");
    }
  }
  // The full counts of installs and clicks are taken here once; afterwards the Record methods keep
  // them current.
  s->installs_ = s->CountWhere(t.countInstalls, nullptr);
  s->clicks_ = s->CountWhere(t.countClicks, nullptr);
  return s;
}

// Takes no lock itself: callers already hold mutex_, which is not recursive, and Open runs before
// anyone else has the object. A null `day` is for statements without parameters. A failed step
// counts as 0.
int64_t ServiceStore::CountWhere(sqlite3_stmt* stmt, const std::string* day) {
  Use u(stmt);
  if (day) u.Text(1, *day);
  return u.Step() == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
}

bool ServiceStore::ReportServer(const ReportedServer& r, std::time_t staleBefore, int maxPerAddress, int maxTotal) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statements& t = *st_;
  bool known = false;
  {
    Use u(t.existing);
    known = u.Text(1, r.address).Int(2, r.port).Step() == SQLITE_ROW;
  }
  // The limits apply to a new (address, port) pair alone, so a server already in the table can
  // refresh its row when the table is full. With a limit of 16, a 17th port from one address is
  // refused while the other 16 go on updating.
  if (!known) {
    // The temporary Use is reset at the end of this line. Purging comes before the total is
    // counted, so expired rows do not take up places; a row with `updated` equal to staleBefore is
    // kept, matching the ">=" of the fresh query.
    Use(t.purge).Int(1, staleBefore).Step();
    int64_t mine = 0, all = 0;
    {
      Use u(t.perAddress);
      u.Text(1, r.address).Int(2, staleBefore);
      if (u.Step() == SQLITE_ROW) mine = sqlite3_column_int64(t.perAddress, 0);
    }
    all = CountWhere(t.total, nullptr);
    if (mine >= maxPerAddress || all >= maxTotal) return false;
  }
  Use u(t.report);
  u.Text(1, r.address).Int(2, r.port).Int(3, r.players).Text(4, r.version).Int(5, r.updated);
  // A write that succeeds returns SQLITE_DONE; SQLITE_ROW is for queries.
  return u.Step() == SQLITE_DONE;
}

std::vector<ReportedServer> ServiceStore::FreshServers(std::time_t since) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ReportedServer> out;
  Use u(st_->fresh);
  u.Int(1, since);
  while (u.Step() == SQLITE_ROW) {
    sqlite3_stmt* s = st_->fresh;
    ReportedServer r;
    // SQLite's text pointer is good only until the next step or reset, so the value is copied into
    // the string here.
    r.address = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    r.port = sqlite3_column_int(s, 1);
    r.players = sqlite3_column_int(s, 2);
    r.version = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    r.updated = sqlite3_column_int64(s, 4);
    out.push_back(std::move(r));
  }
  return out;
}

bool ServiceStore::RecordInstall(const std::string& game, const std::string& installDate, std::time_t now,
                                 const std::string& day) {
  std::lock_guard<std::mutex> lock(mutex_);
  Use u(st_->install);
  if (u.Text(1, game).Text(2, installDate).Int(3, now).Text(4, day).Step() != SQLITE_DONE) return false;
  // Counted after the insert and under the same lock, so a failed write does not raise the total
  // and no reader sees the row without its count.
  ++installs_;
  return true;
}

bool ServiceStore::RecordActivity(const std::string& game, const std::string& activityDate, std::time_t now,
                                  const std::string& day) {
  std::lock_guard<std::mutex> lock(mutex_);
  Use u(st_->activity);
  if (u.Text(1, game).Text(2, activityDate).Int(3, now).Text(4, day).Step() != SQLITE_DONE) return false;
  // The counter covers the day ActivityOn last asked about. Rows for another day are left to the
  // table and get counted when that day is asked for.
  if (day == activityDay_) ++activityOnDay_;
  return true;
}

bool ServiceStore::RecordClick(const std::string& fromGame, int number, int line, std::time_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Use u(st_->click);
  if (u.Text(1, fromGame).Int(2, number).Int(3, line).Int(4, now).Step() != SQLITE_DONE) return false;
  ++clicks_;
  return true;
}

int64_t ServiceStore::InstallCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return installs_;
}

int64_t ServiceStore::ClickCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clicks_;
}

int64_t ServiceStore::ActivityOn(const std::string& day) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first request for a new day counts it through the index; repeats return the cached number,
  // which RecordActivity keeps current. Going from "2024-05-01" to "2024-05-02" costs one query,
  // and asking for the earlier day again costs another.
  if (day != activityDay_) {
    activityDay_ = day;
    activityOnDay_ = CountWhere(st_->countActivity, &day);
  }
  return activityOnDay_;
}

}  // namespace websvc
