/*
 * Exercises a key-value preferences store kept in an SQLite file, from plain reads and writes to
 * damage and lost access. Tests use their own temporary directory or an in-memory store, and prove
 * persistence by closing the store and opening the same directory again. Failures are staged from
 * outside the store: a killed process, overwritten bytes, changed permissions, or a second SQLite
 * connection holding the lock. Captured log lines and Persistent() then show which way the store
 * went, so the capture has to start before the call it watches.
 */
#include "engine/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/prefs/prefs_test_dir.h"
#include "tests/support/unprivileged.h"

namespace {

using engine::PrefsStore;
namespace fs = std::filesystem;

struct IntCase {
  const char* key;
  int32_t value;
};

// The value is a std::string and not a char pointer, so that it can carry a zero byte inside the
// text.
struct TextCase {
  const char* key;
  std::string value;
};

// Besides ordinary names the keys include an empty one, SQL text and non-ASCII letters, which must
// be stored as plain data. The values reach both ends of int32_t.
const std::vector<IntCase> kInts = {
    {"playerMoney", 1500},    {"playerMoney_negative", -250}, {"max", INT32_MAX},
    {"min", INT32_MIN},       {"zero", 0},                    {"weapon_total_rounds_36", 90},
    {"", 7},                  {"'; DROP TABLE prefs; --", 3}, {"ключ", 42},
};

// The text with a zero byte needs its explicit length of 3; built from the bare literal it would
// end after "a".
const std::vector<TextCase> kTexts = {
    {"NamePlayer", "Red"},
    {"empty", ""},
    {"russian", "Игрок номер один"},
    {"quotes", "it's \"quoted\" ; DELETE FROM prefs"},
    {"with_nul", std::string("a\0b", 3)},
};

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Stream buffer iterators copy raw bytes, whitespace included. A file that cannot be opened
  // yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    // The directory order is unspecified, so callers should not rely on the order of the result.
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  }
  return out;
}

TEST(PrefsStore, FreshStoreReadsZeroAndEmptyText) {
  prefs_test::TestDir dir;
  auto store = PrefsStore::Open(dir.path());
  ASSERT_TRUE(store->Persistent());
  EXPECT_EQ(store->FilePath(), dir.path() / "prefs.sqlite");
  for (const char* key : {"firstStart", "playerMoney", "NamePlayer", "boxMoney_7", ""}) {
    EXPECT_EQ(store->GetInt(key), 0) << key;
    EXPECT_EQ(store->GetString(key), "") << key;
  }
  EXPECT_TRUE(store->All().empty());
}

TEST(PrefsStore, SetIsVisibleAtOnceAndAfterReopen) {
  prefs_test::TestDir dir;
  {
    // This store is closed at the end of the block, so the reads after it must come from the file
    // and not from its cache.
    auto store = PrefsStore::Open(dir.path());
    for (const auto& c : kInts) {
      store->SetInt(c.key, c.value);
      EXPECT_EQ(store->GetInt(c.key), c.value) << c.key;
    }
    for (const auto& c : kTexts) {
      store->SetString(c.key, c.value);
      EXPECT_EQ(store->GetString(c.key), c.value) << c.key;
    }
    store->SetInt("playerMoney", 1400);  // overwrite
    EXPECT_EQ(store->GetInt("playerMoney"), 1400);
  }
  auto store = PrefsStore::Open(dir.path());
  for (const auto& c : kInts) {
    // The table still says 1500 for this key, but it was overwritten with 1400 and is checked
    // separately.
    if (std::string(c.key) != "playerMoney") {
      EXPECT_EQ(store->GetInt(c.key), c.value) << c.key;
    }
  }
  EXPECT_EQ(store->GetInt("playerMoney"), 1400);
  for (const auto& c : kTexts) EXPECT_EQ(store->GetString(c.key), c.value) << c.key;
}

TEST(PrefsStore, KeyHoldsOneValueAndTheLastSetWinsItsType) {
  auto store = PrefsStore::OpenInMemory();
  store->SetInt("k", 5);
  store->SetString("k", "five");
  // Reading a key as the other type gives that type's default, 0 or empty text, and no conversion.
  EXPECT_EQ(store->GetInt("k"), 0);
  EXPECT_EQ(store->GetString("k"), "five");
  store->SetInt("k", 6);
  EXPECT_EQ(store->GetInt("k"), 6);
  EXPECT_EQ(store->GetString("k"), "");
  // A numeric-looking text stays a text.
  store->SetString("n", "12");
  EXPECT_EQ(store->GetInt("n"), 0);
}

// Reads are cached: a value read before a set (absent, or of the other type) must never be
// served after it, and a value must read back the same from the cache as from the file.
TEST(PrefsStore, ACachedReadFollowsEveryLaterSet) {
  prefs_test::TestDir dir;
  {
    auto store = PrefsStore::Open(dir.path());
    // These reads let the cache remember the key as absent, which the set below must replace.
    EXPECT_EQ(store->GetInt("playerMoney"), 0);
    EXPECT_EQ(store->GetString("playerMoney"), "");
    store->SetInt("playerMoney", 70);
    EXPECT_EQ(store->GetInt("playerMoney"), 70);
    EXPECT_EQ(store->GetString("playerMoney"), "");
    store->SetString("playerMoney", "seventy");
    EXPECT_EQ(store->GetInt("playerMoney"), 0);
    EXPECT_EQ(store->GetString("playerMoney"), "seventy");
    store->SetInt("playerMoney", -5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store->GetInt("playerMoney"), -5);
  }
  auto store = PrefsStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("playerMoney"), -5);
  EXPECT_EQ(store->GetString("playerMoney"), "");
}

TEST(PrefsStore, AllListsEveryKeyWithItsValueInKeyOrder) {
  auto store = PrefsStore::OpenInMemory();
  store->SetInt("playerMoney", 300);
  store->SetString("NamePlayer", "Red");
  store->SetInt("boxMoney_7", 1);
  auto all = store->All();
  ASSERT_EQ(all.size(), 3u);
  // The order is by byte value, so capital N comes before b and p. It also differs from the order
  // of the sets above.
  EXPECT_EQ(all[0].key, "NamePlayer");
  // std::get throws if the value was stored as the other type, so this checks the type too.
  EXPECT_EQ(std::get<std::string>(all[0].value), "Red");
  EXPECT_EQ(all[1].key, "boxMoney_7");
  EXPECT_EQ(std::get<int32_t>(all[1].value), 1);
  EXPECT_EQ(all[2].key, "playerMoney");
  EXPECT_EQ(std::get<int32_t>(all[2].value), 300);
}

// The child sets values and kills itself with no chance to close the database; the parent then
// finds every value, the last one included.
class KilledProcess : public ::testing::TestWithParam<bool> {};

TEST_P(KilledProcess, EverySetSurvivesSigkill) {
  prefs_test::TestDir dir;
  constexpr int kSets = 200;
  // The fork comes before any store is opened, because an SQLite connection must not be carried
  // across a fork.
  pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    engine::log::SetQuiet(true);
    engine::PrefsOptions options;
    options.syncEveryWrite = GetParam();
    auto store = PrefsStore::Open(dir.path(), options);
    // Values start at 1, so boxMoney_0 holds 1 and cannot be mistaken for the 0 of a missing key.
    for (int i = 0; i < kSets; ++i) store->SetInt("boxMoney_" + std::to_string(i), i + 1);
    store->SetString("NamePlayer", "Red");
    store->SetInt("playerMoney", 777);
    // SIGKILL cannot be caught, so no destructor runs and the database is not closed.
    raise(SIGKILL);
    _exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child that failed earlier and exited normally stops the test here, before its missing values
  // could mislead.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  // The values are still in the write-ahead log, which nobody checkpointed.
  EXPECT_GT(fs::file_size(dir.path() / "prefs.sqlite-wal"), 0u);

  engine::log::Capture log;
  auto store = PrefsStore::Open(dir.path());
  EXPECT_TRUE(store->Persistent());
  // Recovering the values from the log is normal work and must not produce a message.
  EXPECT_TRUE(log.Lines().empty());
  for (int i = 0; i < kSets; ++i) ASSERT_EQ(store->GetInt("boxMoney_" + std::to_string(i)), i + 1) << i;
  EXPECT_EQ(store->GetString("NamePlayer"), "Red");
  EXPECT_EQ(store->GetInt("playerMoney"), 777);
}

// The parameter becomes syncEveryWrite, so the kill is tried with both settings.
INSTANTIATE_TEST_SUITE_P(SyncLevels, KilledProcess, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Full" : "Normal"; });

// Builds a damaged file in dir/prefs.sqlite and returns the bytes it holds.
struct CorruptCase {
  const char* name;
  std::string (*make)(const fs::path& dir);
};

// A fixed generator: the same seed gives the same bytes on each run, so a failure can be repeated.
std::string Garbage(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat quickly. Seed 1
    // becomes 0x41C67EA6, and the first byte is 0xC6.
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

const CorruptCase kCorrupt[] = {
    {"GarbageBytes",
     [](const fs::path& dir) {
       std::string g = Garbage(4096, 1);
       WriteFile(dir / "prefs.sqlite", g);
       return g;
     }},
    {"GarbageWithStaleWal",
     [](const fs::path& dir) {
       std::string g = Garbage(8192, 2);
       WriteFile(dir / "prefs.sqlite", g);
       // The log beside the bad file is garbage too, and must not stop the new database from
       // starting empty.
       WriteFile(dir / "prefs.sqlite-wal", Garbage(4096, 3));
       return g;
     }},
    {"DamagedPages",
     [](const fs::path& dir) {
       {
         auto store = PrefsStore::Open(dir);
         // 2000 texts of 40 characters make the file larger than the 32768 bytes that the
         // overwriting below can reach. The block closes the store first, so the rows are in the
         // main file when it is read.
         for (int i = 0; i < 2000; ++i) store->SetString("key_" + std::to_string(i), std::string(40, 'x'));
       }
       std::string bytes = ReadFile(dir / "prefs.sqlite");
       // The first 4096 bytes stay intact, header included, so the file still looks like a
       // database and the damage shows only further in.
       for (size_t i = 4096; i < bytes.size() && i < 4096 * 8; ++i) bytes[i] = static_cast<char>(0xA5);
       WriteFile(dir / "prefs.sqlite", bytes);
       return bytes;
     }},
    {"ForeignPrefsTable",
     [](const fs::path& dir) {
       sqlite3* db = nullptr;
       sqlite3_open((dir / "prefs.sqlite").c_str(), &db);
       // The file is sound SQLite, but its prefs table has foreign columns, so a check of the file
       // format alone would accept it.
       sqlite3_exec(db, "CREATE TABLE prefs(name, kind, data)", nullptr, nullptr, nullptr);
       sqlite3_close(db);
       return ReadFile(dir / "prefs.sqlite");
     }},
};

// GoogleTest finds this by argument lookup and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptFile : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptFile, IsMovedAsideAndTheStoreStartsEmpty) {
  prefs_test::TestDir dir;
  // Runs before the capture starts, so messages from building the file are not counted.
  const std::string bad = GetParam().make(dir.path());

  engine::log::Capture log;
  auto store = PrefsStore::Open(dir.path());
  EXPECT_TRUE(log.Contains("is unreadable, damaged or not a preferences database")) << testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains("started with empty preferences"));

  ASSERT_TRUE(store->Persistent());
  EXPECT_TRUE(store->All().empty());
  EXPECT_EQ(store->GetInt("playerMoney"), 0);

  auto aside = FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-");
  // A write-ahead log moved aside shares the prefix; dropping it leaves just the main file to
  // count.
  std::erase_if(aside, [](const fs::path& p) { return p.string().ends_with("-wal"); });
  ASSERT_EQ(aside.size(), 1u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing kilobytes of binary data.
  EXPECT_TRUE(ReadFile(aside[0]) == bad) << "the bad file must be kept unchanged";

  store->SetInt("playerMoney", 50);
  // Closed explicitly, because the assignment below would otherwise open the new store while the
  // old one still held the file.
  store.reset();
  log.Clear();
  store = PrefsStore::Open(dir.path());
  EXPECT_EQ(store->GetInt("playerMoney"), 50);
  EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptFile, ::testing::ValuesIn(kCorrupt),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsStore, UnusableDirectoryGivesAMemoryStore) {
  prefs_test::TestDir dir;
  // A regular file in the middle of the path makes the directory impossible to create, even for
  // root.
  WriteFile(dir.path() / "not_a_dir", "x");
  engine::log::Capture log;
  auto store = PrefsStore::Open(dir.path() / "not_a_dir" / "data");
  EXPECT_TRUE(log.Contains("kept in memory for this run and will not be saved"));
  EXPECT_FALSE(store->Persistent());
  EXPECT_TRUE(store->FilePath().empty());
  store->SetInt("playerMoney", 9);
  store->SetString("NamePlayer", "Red");
  EXPECT_EQ(store->GetInt("playerMoney"), 9);
  EXPECT_EQ(store->GetString("NamePlayer"), "Red");
}

// Another process holds the write lock for longer than the store waits: the set cannot be saved.
// The game must still read back what it wrote, and every earlier value, and be told once.
TEST(PrefsStore, FailedSetMovesTheStoreIntoMemoryWithItsValues) {
  prefs_test::TestDir dir;
  engine::PrefsOptions options;
  // With no waiting time the set fails at once when it meets the lock, and the test does not
  // stall.
  options.busyTimeoutMs = 0;
  auto store = PrefsStore::Open(dir.path(), options);
  store->SetInt("playerMoney", 100);
  store->SetString("NamePlayer", "Red");

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock right away, where a plain BEGIN would wait for the first
  // write. Readers are not blocked in write-ahead mode, so the store can still fetch its earlier
  // values.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  engine::log::Capture log;
  store->SetInt("playerMoney", 250);
  EXPECT_EQ(log.Count("further changes will not be saved"), 1);
  EXPECT_FALSE(store->Persistent());
  EXPECT_EQ(store->GetInt("playerMoney"), 250);
  EXPECT_EQ(store->GetString("NamePlayer"), "Red");
  store->SetInt("boxMoney_1", 1);
  EXPECT_EQ(store->GetInt("boxMoney_1"), 1);
  // The second set after the failure adds no message, so the count stays at one.
  EXPECT_EQ(log.Count("further changes will not be saved"), 1);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.reset();
  store = PrefsStore::Open(dir.path());
  // The 250 lived only in memory and is gone with that store.
  EXPECT_EQ(store->GetInt("playerMoney"), 100);  // what was saved before the failure
}

// Permissions bind only an ordinary user: as root the body runs as the user nobody.
TEST(PrefsStore, ReadOnlyFileIsReadIntoMemory) {
  testsupport::RunUnprivileged([] {
    prefs_test::TestDir dir;
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // its permissions change.
    PrefsStore::Open(dir.path())->SetInt("playerMoney", 70);
    fs::permissions(dir.path() / "prefs.sqlite", fs::perms::owner_read);
    engine::log::Capture log;
    auto store = PrefsStore::Open(dir.path());
    EXPECT_TRUE(log.Contains("will not be saved"));
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(store->GetInt("playerMoney"), 70);
    // A file that can be read but not written is not treated as damaged, so it stays where it is.
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-").empty());
  });
}

TEST(PrefsStore, UnreadableFileIsMovedAside) {
  testsupport::RunUnprivileged([] {
    prefs_test::TestDir dir;
    PrefsStore::Open(dir.path())->SetInt("playerMoney", 70);
    // Without read permission the contents are out of reach, but renaming needs rights on the
    // directory alone. The file can thus be moved aside and a new, persistent one started.
    fs::permissions(dir.path() / "prefs.sqlite", fs::perms::none);
    engine::log::Capture log;
    auto store = PrefsStore::Open(dir.path());
    EXPECT_TRUE(log.Contains("is unreadable, damaged or not a preferences database"));
    EXPECT_TRUE(store->Persistent());
    EXPECT_EQ(store->GetInt("playerMoney"), 0);
    EXPECT_EQ(FilesStartingWith(dir.path(), "prefs.sqlite.corrupt-").size(), 1u);
  });
}

}  // namespace
