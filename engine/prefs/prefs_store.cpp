#include "engine/prefs/prefs_store.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

// One SQLite connection and its three prepared statements. The table has an untyped value column,
// so each row keeps the type it was written with (INTEGER or TEXT), which is what lets the last set
// decide a key's type.
struct PrefsStore::Db {
  sqlite3* conn = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* all = nullptr;
  fs::path path;  // empty when in memory
  bool readErrorLogged = false;

  ~Db() {
    sqlite3_finalize(get);
    sqlite3_finalize(put);
    sqlite3_finalize(all);
    if (conn) sqlite3_close_v2(conn);
  }
};

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kGet = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kPut =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kAll = "SELECT key, value FROM prefs ORDER BY key";

// What to do with a file that did not open.
enum class OpenOutcome {
  Ok,
  Bad,       // not a database of ours or damaged: move it aside and start a fresh file
  Unusable,  // fine as far as we know, but cannot be used now (locked, read-only, I/O): memory
};

struct OpenError {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string why;
};

std::string Quote(const fs::path& p) { return "\"" + p.string() + "\""; }

OpenOutcome Classify(int rc, bool fileExists) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return OpenOutcome::Bad;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      // An existing file we may not read is moved aside like a damaged one. When the directory is
      // what we may not write, the rename fails as well and the store ends up in memory.
      return fileExists ? OpenOutcome::Bad : OpenOutcome::Unusable;
    default:
      return OpenOutcome::Unusable;  // busy, locked, read-only, I/O error, out of memory
  }
}

bool Exec(sqlite3* conn, const char* sql, OpenError& err, bool fileExists) {
  int rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  err.outcome = Classify(rc, fileExists);
  err.why = sqlite3_errmsg(conn);
  return false;
}

// Runs a statement that yields one text row ("PRAGMA journal_mode=WAL", "PRAGMA quick_check").
bool QueryText(sqlite3* conn, const char* sql, std::string& out, OpenError& err, bool fileExists) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(conn, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      out.clear();
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) {
    err.outcome = Classify(rc, fileExists);
    err.why = sqlite3_errmsg(conn);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_OK;
}

// The prefs table must be exactly (key, value); a database with another "prefs" table is foreign.
// Before the table is created, `allowMissing` accepts a database without one.
bool HasOurLayout(sqlite3* conn, bool allowMissing = false) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &st,
                         nullptr) != SQLITE_OK) {
    return false;
  }
  std::vector<std::string> names;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    names.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  sqlite3_finalize(st);
  return (allowMissing && names.empty()) || names == std::vector<std::string>{"key", "value"};
}

bool Prepare(PrefsStore::Db& db, OpenError& err, bool fileExists) {
  for (auto [sql, st] : {std::pair{kGet, &db.get}, std::pair{kPut, &db.put}, std::pair{kAll, &db.all}}) {
    int rc = sqlite3_prepare_v3(db.conn, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
    if (rc != SQLITE_OK) {
      err.outcome = rc == SQLITE_ERROR ? OpenOutcome::Bad : Classify(rc, fileExists);
      err.why = sqlite3_errmsg(db.conn);
      return false;
    }
  }
  return true;
}

// Opens a connection on `target` (a file path or ":memory:") and sets it up completely, or says why
// not. quick_check reads every page, which for a store of a few hundred keys is a millisecond and
// catches damage at start instead of in the middle of a game.
std::unique_ptr<PrefsStore::Db> OpenDb(const std::string& target, bool memory, const PrefsOptions& options,
                                       OpenError& err) {
  std::error_code ec;
  const bool fileExists = !memory && fs::exists(target, ec);
  auto db = std::make_unique<PrefsStore::Db>();
  if (!memory) db->path = target;
  int rc = sqlite3_open_v2(target.c_str(), &db->conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    err.outcome = Classify(rc, fileExists);
    err.why = db->conn ? sqlite3_errmsg(db->conn) : sqlite3_errstr(rc);
    return nullptr;
  }
  sqlite3_extended_result_codes(db->conn, 1);
  sqlite3_busy_timeout(db->conn, options.busyTimeoutMs);
  if (!memory && sqlite3_db_readonly(db->conn, "main") == 1) {
    err.outcome = OpenOutcome::Unusable;
    err.why = "the file is read-only";
    return nullptr;
  }
  std::string text;
  if (!memory) {
    // Everything that judges the file only reads it, so a file we refuse is moved aside unchanged.
    if (!QueryText(db->conn, "PRAGMA quick_check", text, err, fileExists)) return nullptr;
    if (text != "ok") {
      err.outcome = OpenOutcome::Bad;
      // The report is many lines, one per problem; the log gets the start of it on one line.
      for (char& c : text) {
        if (c == '\n') c = ' ';
      }
      if (text.size() > 160) text = text.substr(0, 160) + "...";
      err.why = "integrity check failed: " + text;
      return nullptr;
    }
    if (!HasOurLayout(db->conn, /*allowMissing=*/true)) {
      err.outcome = OpenOutcome::Bad;
      err.why = "its \"prefs\" table has another layout";
      return nullptr;
    }
    if (!QueryText(db->conn, "PRAGMA journal_mode=WAL", text, err, fileExists)) return nullptr;
    if (text != "wal") {
      log::Warning("prefs: " + Quote(target) + " cannot use a write-ahead log (journal mode \"" + text +
                   "\"); sets stay durable, only slower");
    }
    // See PrefsOptions::syncEveryWrite for what each level survives.
    const char* sync = options.syncEveryWrite ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    if (!Exec(db->conn, sync, err, fileExists)) return nullptr;
  }
  if (!Exec(db->conn, kCreateTable, err, fileExists)) return nullptr;
  if (!HasOurLayout(db->conn)) {
    err.outcome = OpenOutcome::Bad;
    err.why = "its \"prefs\" table has another layout";
    return nullptr;
  }
  if (!Prepare(*db, err, fileExists)) return nullptr;
  return db;
}

std::unique_ptr<PrefsStore::Db> OpenMemoryDb() {
  OpenError err;
  auto db = OpenDb(":memory:", true, PrefsOptions{}, err);
  if (!db) log::Error("prefs: cannot create an in-memory store: " + err.why);
  return db;
}

// Copies every row of `from` into a fresh in-memory store (best effort: empty when it fails).
std::unique_ptr<PrefsStore::Db> CopyIntoMemory(sqlite3* from) {
  auto mem = OpenMemoryDb();
  if (!mem || !from) return mem;
  sqlite3_backup* b = sqlite3_backup_init(mem->conn, "main", from, "main");
  int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
  if (b) sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    log::Error(std::string("prefs: could not copy the saved values into memory: ") + sqlite3_errstr(rc));
    return OpenMemoryDb();
  }
  // The backup replaced the schema, so the statements are prepared again on the copy.
  sqlite3_finalize(mem->get);
  sqlite3_finalize(mem->put);
  sqlite3_finalize(mem->all);
  mem->get = mem->put = mem->all = nullptr;
  OpenError err;
  if (!HasOurLayout(mem->conn) || !Prepare(*mem, err, false)) return OpenMemoryDb();
  return mem;
}

// Best effort read of a file we may not write, so a read-only or locked store still shows the
// player's progress in this run.
std::unique_ptr<PrefsStore::Db> LoadReadOnlyIntoMemory(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return OpenMemoryDb();
  sqlite3* ro = nullptr;
  if (sqlite3_open_v2(file.c_str(), &ro, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(ro);
    return OpenMemoryDb();
  }
  sqlite3_busy_timeout(ro, 200);
  auto mem = CopyIntoMemory(ro);
  sqlite3_close_v2(ro);
  return mem;
}

std::string UtcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the file and its WAL (and a rollback journal, if an older program left one) out of the
// way, so the evidence is kept and a new store can never pick up the old log. The shared-memory
// index is derived data and is removed. Returns the new name of the file, or empty on failure.
fs::path MoveAside(const fs::path& file, std::string& why) {
  std::error_code ec;
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  std::string aside = base;
  for (int i = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++i) {
    aside = base + "-" + std::to_string(i);
  }
  fs::rename(file, aside, ec);
  if (ec) {
    why = ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path side = file.string() + suffix;
    if (fs::exists(side, ec)) fs::rename(side, aside + suffix, ec);
  }
  fs::remove(file.string() + "-shm", ec);
  return aside;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dir, PrefsOptions options) {
  const fs::path file = dir / kFileName;
  auto inMemory = [&](const std::string& why, std::unique_ptr<Db> db) {
    log::Error("prefs: cannot use " + Quote(file) + " (" + why +
               "); the preferences are kept in memory for this run and will not be saved");
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(db)));
  };

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return inMemory("cannot create the directory: " + ec.message(), OpenMemoryDb());

  OpenError err;
  if (auto db = OpenDb(file.string(), false, options, err)) {
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(db)));
  }
  if (err.outcome == OpenOutcome::Unusable) return inMemory(err.why, LoadReadOnlyIntoMemory(file));

  std::string moveWhy;
  fs::path aside = MoveAside(file, moveWhy);
  if (aside.empty()) {
    return inMemory(err.why + "; moving it aside failed: " + moveWhy, OpenMemoryDb());
  }
  log::Error("prefs: " + Quote(file) + " is unreadable, damaged or not a preferences database (" + err.why +
             "); moved it to " + Quote(aside) + " and started with empty preferences");
  OpenError again;
  if (auto db = OpenDb(file.string(), false, options, again)) {
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(db)));
  }
  return inMemory(again.why, OpenMemoryDb());
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore(OpenMemoryDb()));
}

PrefsStore::PrefsStore(std::unique_ptr<Db> db) : db_(std::move(db)) {}
PrefsStore::~PrefsStore() = default;

bool PrefsStore::Persistent() const { return db_ && !db_->path.empty(); }

const fs::path& PrefsStore::FilePath() const {
  static const fs::path none;
  return db_ ? db_->path : none;
}

namespace {

// sqlite3_bind_text binds SQL NULL for a null pointer, which an empty string_view may carry.
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, col)))
           : std::string();
}

// Only a hand-edited file can hold an integer beyond 32 bits; such a value reads as never set.
bool ColumnInt32(sqlite3_stmt* st, int col, int32_t& out) {
  if (sqlite3_column_type(st, col) != SQLITE_INTEGER) return false;
  sqlite3_int64 v = sqlite3_column_int64(st, col);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// Reads a key from SQLite into the cache; a failed read is logged once and not cached.
const PrefsStore::Cached* PrefsStore::Lookup(std::string_view key) const {
  if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
  if (!db_) return nullptr;
  sqlite3_stmt* st = db_->get;
  BindText(st, 1, key);
  Cached value;
  bool ok = true;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    int32_t i = 0;
    if (ColumnInt32(st, 0, i)) {
      value = i;
    } else if (sqlite3_column_type(st, 0) == SQLITE_TEXT) {
      value = ColumnText(st, 0);
    }
  } else if (rc != SQLITE_DONE) {
    ok = false;
    if (!db_->readErrorLogged) {
      db_->readErrorLogged = true;
      log::Error("prefs: reading \"" + std::string(key) + "\" failed (" + sqlite3_errmsg(db_->conn) +
                 "); it reads as never set (further read errors are not logged)");
    }
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (!ok) return nullptr;
  return &cache_.emplace(std::string(key), std::move(value)).first->second;
}

int32_t PrefsStore::GetInt(std::string_view key) const {
  const Cached* v = Lookup(key);
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : 0;
}

std::string PrefsStore::GetString(std::string_view key) const {
  const Cached* v = Lookup(key);
  const std::string* t = v ? std::get_if<std::string>(v) : nullptr;
  return t ? *t : std::string();
}

void PrefsStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void PrefsStore::SetString(std::string_view key, std::string_view value) { Set(key, value); }

void PrefsStore::Set(std::string_view key, const std::variant<int32_t, std::string_view>& value) {
  if (!db_) return;
  // Whatever happens below, the next read of this key asks SQLite unless the write is confirmed.
  cache_.erase(std::string(key));
  auto remember = [&] {
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      cache_[std::string(key)] = *i;
    } else {
      cache_[std::string(key)] = std::string(std::get<std::string_view>(value));
    }
  };
  // Each statement outside a transaction is its own committed transaction: when step returns
  // SQLITE_DONE, the row is in the WAL file (and, with syncEveryWrite, on the disk).
  auto step = [&](Db& db) {
    sqlite3_stmt* st = db.put;
    BindText(st, 1, key);
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      sqlite3_bind_int(st, 2, *i);
    } else {
      BindText(st, 2, std::get<std::string_view>(value));
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
  };
  int rc = step(*db_);
  if (rc == SQLITE_DONE) {
    remember();
    return;
  }
  if (db_->path.empty()) {
    log::Error("prefs: setting \"" + std::string(key) + "\" in memory failed: " + sqlite3_errmsg(db_->conn));
    return;
  }
  // The file stopped taking writes (disk full, I/O error, locked for too long). Keep playing on a
  // copy in memory so the game still reads what it writes, and say so once.
  log::Error("prefs: saving \"" + std::string(key) + "\" to " + Quote(db_->path) + " failed (" +
             sqlite3_errmsg(db_->conn) +
             "); the preferences are kept in memory from now on and further changes will not be saved");
  auto mem = CopyIntoMemory(db_->conn);
  if (!mem) return;
  db_ = std::move(mem);
  if (step(*db_) != SQLITE_DONE) {
    log::Error("prefs: setting \"" + std::string(key) + "\" in memory failed: " + sqlite3_errmsg(db_->conn));
    return;
  }
  remember();
}

std::vector<PrefEntry> PrefsStore::All() const {
  std::vector<PrefEntry> out;
  if (!db_) return out;
  sqlite3_stmt* st = db_->all;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    int32_t i = 0;
    if (ColumnInt32(st, 1, i)) {
      out.push_back({ColumnText(st, 0), i});
    } else if (sqlite3_column_type(st, 1) == SQLITE_TEXT) {
      out.push_back({ColumnText(st, 0), ColumnText(st, 1)});
    }
  }
  if (rc != SQLITE_DONE) log::Error(std::string("prefs: listing the keys failed: ") + sqlite3_errmsg(db_->conn));
  sqlite3_reset(st);
  return out;
}

}  // namespace engine
