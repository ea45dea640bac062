#pragma once
// PrefsStore: the saved preferences, a persistent map from a key (text) to a 32-bit signed integer
// or a text, kept in one SQLite file ("prefs.sqlite") in the data directory.
//
// Contract:
// - A key that was never set reads 0 from GetInt and "" from GetString.
// - A key holds one value. Setting it replaces the value and its type: the last set wins. GetInt of
//   a key that holds a text reads 0, GetString of a key that holds an integer reads "".
// - Every set is one committed SQLite transaction before it returns, so it survives the process
//   being killed (SIGKILL, a crash) right after the call. It is visible to the next get at once.
// - Keys and texts are bound as statement parameters; any bytes are fine in either.
// - Opening never fails. A file that is not a database, is corrupt, has a foreign layout or cannot
//   be read is renamed, unchanged, to "prefs.sqlite.corrupt-<UTC time>" (its -wal too, if SQLite
//   left one), an error is logged, and the store starts empty in a fresh file. If no file can be
//   used (the directory cannot be created or written, the file is locked or read-only), the store
//   lives in memory for this run with an error on the log: the game plays, nothing is saved. A set
//   that fails later (disk full, I/O error, a lock held too long) logs an error and moves the store
//   into memory with every value it held, so the game keeps seeing what it wrote.
// - Reads are served from a cache of the keys read or set so far (the HUD asks every frame): a get
//   costs no SQLite query after the first one of its key. Every set updates the cache with what it
//   stored, so the cache always agrees with this store's own writes. Another process writing the
//   same file is not seen by a running store (it never was, in practice: one game owns its data
//   directory).
// - One thread: the game's main thread. No internal locking.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct PrefsOptions {
  // false: WAL with synchronous=NORMAL. A commit is written to the WAL file before the set returns,
  // so it is in the kernel and survives any crash or kill of the process; an operating-system crash
  // or power cut may lose the last sets (never the file). true: synchronous=FULL, one fsync per
  // set, which survives power loss too, at about a fifth of the speed.
  bool syncEveryWrite = false;
  // How long a set or an open waits for another process (a second game on the same data
  // directory) that holds the write lock.
  int busyTimeoutMs = 2000;
};

struct PrefEntry {
  std::string key;
  std::variant<int32_t, std::string> value;
};

class PrefsStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (creating the directory and file as needed) dir/prefs.sqlite. Never fails; see above.
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dir, PrefsOptions options = {});
  // A store that is never saved (tests, or a program that keeps nothing).
  static std::unique_ptr<PrefsStore> OpenInMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int32_t GetInt(std::string_view key) const;
  void SetInt(std::string_view key, int32_t value);
  std::string GetString(std::string_view key) const;
  void SetString(std::string_view key, std::string_view value);

  // Every key with its value, in byte order of the keys (the automation dump).
  std::vector<PrefEntry> All() const;

  // False when the store lives in memory and nothing is being saved.
  bool Persistent() const;
  // The file in use, empty when in memory.
  const std::filesystem::path& FilePath() const;

  struct Db;

 private:
  explicit PrefsStore(std::unique_ptr<Db> db);
  void Set(std::string_view key, const std::variant<int32_t, std::string_view>& value);
  // A key's stored value as the cache holds it; monostate: the key is not set.
  using Cached = std::variant<std::monostate, int32_t, std::string>;
  const Cached* Lookup(std::string_view key) const;
  std::unique_ptr<Db> db_;
  mutable std::map<std::string, Cached, std::less<>> cache_;
};

}  // namespace engine
