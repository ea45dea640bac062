/*
 * Bans are kept in an SQLite file and looked up by address and time. The first tests drive the
 * list directly: they close and reopen it to show what lasts, and read the file with plain SQLite
 * to show what was deleted. The last one goes through the console commands, with an in-memory
 * list, a clock held in a variable and a callback that stands for closing connections. Times are
 * whole seconds handed in by the caller, so no test has to wait.
 */
#include "engine/console/ban_list.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "engine/console/ban_commands.h"

namespace engine::console {
namespace {

// A directory of its own for one test. It is declared before the ban lists, so it is destroyed
// after them and the files are closed when it is removed.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "bans-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a buffer that can be changed.
    path = mkdtemp(t.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(BanList, StoresCanonicalAddressesAcrossARestartAndForgetsExpiredOnes) {
  TempDir dir;
  const auto file = dir.path / "bans.sqlite";
  std::string error;
  {
    // This list lives only to the end of the block, so the next Open has to find the bans in the
    // file.
    auto bans = BanList::Open(file, error);
    ASSERT_TRUE(bans) << error;
    EXPECT_TRUE(bans->Ban("10.0.0.1", 0, 1000, error));
    EXPECT_TRUE(bans->Ban("10.0.0.2", 1600, 1000, error));
    EXPECT_FALSE(bans->Ban("10.0.0.2'); DROP TABLE bans; --", 0, 1000, error));
    EXPECT_EQ(error, "not a numeric IPv4 address");
    EXPECT_TRUE(bans->IsBanned("10.0.0.2", 1599));
  }
  auto bans = BanList::Open(file, error);
  ASSERT_TRUE(bans) << error;
  EXPECT_TRUE(bans->IsBanned("10.0.0.1", 5000));
  EXPECT_TRUE(bans->IsBanned("10.0.0.2", 1599));
  EXPECT_FALSE(bans->IsBanned("10.0.0.2", 1600)) << "a timed ban ends at its second";
  EXPECT_FALSE(bans->IsBanned("10.0.0.3", 1000));
  // List already leaves out the ban that ended at 1600, before Expire deletes its row.
  ASSERT_EQ(bans->List(1600).size(), 1u);
  bans->Expire(1600);
  // Closes the list's own connection before the file is opened with plain SQLite.
  bans.reset();

  // The expired row is gone from the file too.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM bans", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 1);
  sqlite3_finalize(q);
  sqlite3_close(db);

  auto again = BanList::Open(file, error);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Unban("10.0.0.1", 1700, error));
  EXPECT_FALSE(again->Unban("10.0.0.1", 1700, error));
  EXPECT_FALSE(again->IsBanned("10.0.0.1", 1700));
}

TEST(BanList, AFileThatIsNoDatabaseIsRefusedAndLeftAlone) {
  TempDir dir;
  const auto file = dir.path / "bans.sqlite";
  // The temporary stream closes at the end of this statement, so the text is on disk before Open
  // looks at it.
  std::ofstream(file) << "this is not a database, and it is somebody's file\n";
  std::string error;
  EXPECT_FALSE(BanList::Open(file, error));
  EXPECT_NE(error.find("cannot be used"), std::string::npos) << error;
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "this is not a database, and it is somebody's file");
}

TEST(BanCommands, BanUnbanAndListWithMinutesAndTheirBounds) {
  auto bans = BanList::OpenInMemory();
  ASSERT_TRUE(bans);
  CommandTable t;
  std::time_t now = 10000;
  std::vector<std::string> closed;
  // The clock is captured by reference, so moving `now` later moves the commands' time too. The 2
  // returned here is the count shown in "closed 2 connection(s)".
  AddBanCommands(t, *bans, [&] { return now; }, [&](const std::string& a) {
    closed.push_back(a);
    return 2;
  });
  struct Case {
    const char* line;
    bool ok;
    const char* says;
  };
  // The order matters: "bans" comes last and must list just the two accepted bans, so the refused
  // lines have stored nothing.
  const Case cases[] = {
      {"ban 127.0.0.2 5", true, "banned 127.0.0.2 for 5 minutes, closed 2 connection(s)"},
      {"ban 127.0.0.4", true, "banned 127.0.0.4, closed 2"},
      {"ban 127.0.0.5 0", false, "MINUTES must be a whole number from 1"},
      {"ban 127.0.0.5 -3", false, "MINUTES"},
      {"ban 127.0.0.5 99999999999", false, "MINUTES"},
      {"ban ::1", false, "numeric IPv4"},
      {"ban 127.0.0.5 1 2", false, "usage: ban ADDRESS [MINUTES]"},
      {"unban 127.0.0.9", false, "127.0.0.9 is not banned"},
      {"bans", true, "2 ban(s)\n  127.0.0.2  5 minute(s) left\n  127.0.0.4  until lifted"},
  };
  for (const Case& c : cases) {
    CommandResult r = t.Execute(c.line);
    EXPECT_EQ(r.ok, c.ok) << c.line << ": " << r.text;
    EXPECT_NE(r.text.find(c.says), std::string::npos) << c.line << ": " << r.text;
  }
  EXPECT_EQ(closed, (std::vector<std::string>{"127.0.0.2", "127.0.0.4"}));
  // The five-minute ban was made at 10000 and ends at 10300, which is exactly the new time.
  now += 5 * 60;
  EXPECT_FALSE(bans->IsBanned("127.0.0.2", now));
  EXPECT_EQ(t.Execute("bans").text, "1 ban(s)\n  127.0.0.4  until lifted");
}

}  // namespace
}  // namespace engine::console
