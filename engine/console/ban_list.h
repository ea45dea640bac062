#pragma once
// BanList: the addresses a server refuses, kept in a SQLite file so that they survive a restart.
// Addresses are numeric IPv4 ("127.0.0.2"), stored in their canonical form. A ban lasts until a
// wall-clock second (Unix time) or, with 0, until it is lifted. Every query binds its values.
//
// Contract:
// - Open() makes the file and its table when missing; a file that is not such a database is an
//   error, never replaced. OpenInMemory() keeps bans for this run only.
// - IsBanned() answers from memory (it runs for every connection attempt); Ban and Unban write
//   the file first and change memory only when the write succeeded.
// - An expired ban no longer refuses and is removed from the file at the next Ban, Unban or
//   Expire call.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::console {

// The canonical form of a numeric IPv4 address, or "" when `text` is not one.
std::string CanonicalIPv4(const std::string& text);

struct BanEntry {
  std::string address;
  int64_t untilUnix = 0;  // 0: until lifted
};

class BanList {
 public:
  static std::unique_ptr<BanList> Open(const std::filesystem::path& file, std::string& error);
  static std::unique_ptr<BanList> OpenInMemory();
  ~BanList();
  BanList(const BanList&) = delete;
  BanList& operator=(const BanList&) = delete;

  bool Ban(const std::string& address, int64_t untilUnix, int64_t nowUnix, std::string& error);
  // False when the address held no ban (or the write failed; then `error` says so).
  bool Unban(const std::string& address, int64_t nowUnix, std::string& error);
  bool IsBanned(const std::string& address, int64_t nowUnix) const;
  std::vector<BanEntry> List(int64_t nowUnix) const;
  void Expire(int64_t nowUnix);

 private:
  explicit BanList(sqlite3* db) : db_(db) {}
  bool Load(std::string& error);
  sqlite3* db_ = nullptr;
  std::map<std::string, int64_t> bans_;
};

}  // namespace engine::console
