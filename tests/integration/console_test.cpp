// The operator's console of real server processes, driven over its control socket: a dedicated
// server with headless clients on 127.0.0.1 (kick, say, ban across a restart, the audit log) and
// the master server (hosts, ban across a restart, the terminal).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "game_session.h"
#include "tests/game/lobby/master_server_process.h"
#include "tests/support/console_client.h"
#include "tests/support/raw_enet_client.h"
#include "tests/support/unprivileged.h"

namespace itest {
namespace {

using testsupport::ConsoleClient;

// Polls `done` on the calling thread every 100 ms, so a slow `done` can overrun the deadline. The
// last call after the loop counts a condition that came true during the final sleep, and gives
// `done` one run even if `seconds` is 0.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// A file that cannot be opened yields an empty string, so a missing audit log shows up as a failed
// Contains and not as an error here.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Both fields must match exactly: the name tells the server's own line from a player who typed the
// same text. The checks before the loop matter because operator[] on a const json must not be
// given a key that is absent.
bool HasChatLine(const json& dump, const std::string& name, const std::string& text) {
  if (!dump.is_object() || !dump.contains("chat") || !dump["chat"].is_object()) return false;
  for (const json& l : dump["chat"]["lines"]) {
    if (l.value("name", "") == name && l.value("text", "") == text) return true;
  }
  return false;
}

// A false answer proves that the player is gone only if the dump was really written, so callers
// that expect false wait for the dump to be an object first.
bool HasPlayer(const json& dump, const std::string& name) { return PlayerIn(dump, name).is_object(); }

// One server goes through join, say, kick and quit in that order, because each step relies on the
// player count the previous one left: 2 for say, 1 after the kick.
TEST(Console, KickRemovesAPlayerEverywhereSayReachesEveryChatAndTheAuditLogRecordsBoth) {
  GameSession s;
  pid_t server = s.StartServer(60);
  // The dumps come late enough for the commands below to have run on a loaded machine.
  pid_t red = s.StartClient("Red", {s.DumpStep(12, "red-said")}, 40);
  // Blue's second dump is the view after the kick. The kick is sent soon after the 12 s dumps
  // exist, which leaves several seconds for it to reach Blue before 20 s.
  pid_t blue = s.StartClient("Blue", {s.DumpStep(12, "blue-said"), s.DumpStep(20, "blue-after")}, 22);
  const auto data = s.dir() / "data-server";

  ConsoleClient console;
  ASSERT_TRUE(console.Connect(data / "console.sock", 30)) << s.Log(server);
  struct stat st {};
  // lstat looks at the path itself and would not follow a symbolic link. The mask 0777 drops the
  // file type bits, leaving read and write for the owner alone.
  ASSERT_EQ(::lstat((data / "console.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The clients join at their own pace, so the list is asked for again until the count and both
  // names are there.
  ASSERT_TRUE(WaitUntil([&] {
    std::string p = console.Ask("players");
    return Contains(p, "ok: 2 player(s)") && Contains(p, "Red") && Contains(p, "Blue");
  }, 30)) << console.Ask("players") << s.Log(server);

  EXPECT_EQ(console.Ask("say Welcome to the harbour"), "ok: said to 2 player(s)\n");
  // Both clients' chats show the line as the server's (their dumps come after it).
  ASSERT_TRUE(WaitUntil([&] { return s.Dump("red-said").is_object() && s.Dump("blue-said").is_object(); }, 30));
  EXPECT_TRUE(HasChatLine(s.Dump("red-said"), "Server", "Welcome to the harbour")) << s.Dump("red-said")["chat"];
  EXPECT_TRUE(HasChatLine(s.Dump("blue-said"), "Server", "Welcome to the harbour")) << s.Dump("blue-said")["chat"];
  // Red has to be in Blue's view before the kick, or his absence from the later dump would prove
  // nothing.
  EXPECT_TRUE(HasPlayer(s.Dump("blue-said"), "Red"));

  // A kick that matches nobody must leave both players in place, and the audit log still records
  // it, as an error.
  EXPECT_EQ(console.Ask("kick Nobody"), "error: no player named or numbered \"Nobody\" (players lists them)\n");
  std::string kicked = console.Ask("kick Red");
  EXPECT_TRUE(Contains(kicked, "ok: kicked Red (connection ")) << kicked;
  // Red hears why and ends; Blue's view no longer holds Red; the server lists Blue alone.
  ASSERT_TRUE(s.Wait(red, 30));
  // Red was started for 40 s, so code 4 tells an end forced by the server from a run that simply
  // finished with 0. A banned client ends with 4 as well; the log text tells the two apart.
  EXPECT_EQ(s.ExitCode(red), 4) << s.Log(red);
  EXPECT_TRUE(Contains(s.Log(red), "removed by the server's operator")) << s.Log(red);
  ASSERT_TRUE(WaitUntil([&] { return s.Dump("blue-after").is_object(); }, 30)) << s.Log(blue);
  EXPECT_FALSE(HasPlayer(s.Dump("blue-after"), "Red")) << s.Dump("blue-after")["players"];
  EXPECT_TRUE(HasPlayer(s.Dump("blue-after"), "Blue"));
  // This has to be asked while Blue is still connected: his dump is written at 20 s and his run
  // ends at 22 s, so there are about 2 s for it.
  EXPECT_TRUE(Contains(console.Ask("players"), "ok: 1 player(s)"));

  EXPECT_EQ(console.Ask("quit"), "ok: shutting down\n");
  ASSERT_TRUE(s.Wait(server, 30));
  EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);
  EXPECT_FALSE(std::filesystem::exists(data / "console.sock")) << "a clean stop removes its socket";

  // Read after the server has ended, so that the entry for quit is in the file too.
  const std::string audit = ReadFile(data / "console-audit.log");
  // The fragments stop before whatever differs from run to run, such as the user id and the
  // connection number.
  for (const char* line : {" socket(uid=", "ok \"say Welcome to the harbour\" -> \"said to 2 player(s)\"",
                           "ok \"kick Red\" -> \"kicked Red (connection ", "error \"kick Nobody\"",
                           "ok \"quit\" -> \"shutting down\""}) {
    EXPECT_TRUE(Contains(audit, line)) << line << " missing from:\n" << audit;
  }
  struct stat ast {};
  ASSERT_EQ(::stat((data / "console-audit.log").c_str(), &ast), 0);
  EXPECT_EQ(ast.st_mode & 0777, 0600u);
  s.WaitAll(30);
}

// Two server processes run one after the other on the same data directory, so whatever the second
// one knows of the bans must come from disk.
TEST(Console, ABannedAddressIsRefusedAlsoAfterARestartUntilUnbannedAndAnotherUserIsKeptOut) {
  GameSession s;
  const auto data = s.dir() / "data-server";
  // A stale socket file of a crashed run is in the way: the server replaces it.
  std::filesystem::create_directories(data);
  {
    // bind creates the socket file and close does not remove it, which leaves the same file a
    // crashed process would.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The structure is zeroed and one byte is held back, so the path stays terminated. A path
    // longer than sun_path would be cut silently and the file made elsewhere, so the session's
    // directory has to be short.
    std::strncpy(a.sun_path, (data / "console.sock").c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);  // bound, never listened: nobody answers on it
  }
  pid_t server = s.StartServer(60);
  ConsoleClient console;
  ASSERT_TRUE(console.Connect(data / "console.sock", 30)) << s.Log(server);
  // The socket answering does not yet mean that the game port is open, so status is polled until
  // it reports one.
  ASSERT_TRUE(WaitUntil([&] { return Contains(console.Ask("status"), "ok: dedicated server on port"); }, 30));

  // Another user reaches the folder but not the socket.
  for (const auto& d : {s.dir(), data}) std::filesystem::permissions(d, std::filesystem::perms(0755));
  const uid_t owner = ::geteuid();
  testsupport::RunUnprivileged([&] {
    // If the user id has not changed, the owner would be let in and the check would fail for no
    // reason. The skip returns from this lambda only, not from the test body.
    if (::geteuid() == owner) GTEST_SKIP() << "no other user to try as (run as root to check)";
    ConsoleClient stranger;
    EXPECT_FALSE(stranger.TryConnect(data / "console.sock"));
    // Both folders were opened to 0755 above, so EACCES points to the mode of the socket itself.
    // errno is read right after the attempt, before another call can change it.
    EXPECT_EQ(errno, EACCES);
  });

  // The console is a Unix socket and has no IP address, so banning the loopback address does not
  // lock the operator out.
  EXPECT_EQ(console.Ask("ban 127.0.0.1"), "ok: banned 127.0.0.1\n");
  EXPECT_EQ(console.Ask("ban 127.0.0.3 30"), "ok: banned 127.0.0.3 for 30 minutes\n");
  // The refused name must add nothing: the list after the restart holds exactly 2 bans.
  EXPECT_EQ(console.Ask("ban localhost"), "error: ban wants a numeric IPv4 address such as 203.0.113.7\n");
  pid_t red = s.StartClient("Red", {}, 20);
  ASSERT_TRUE(s.Wait(red, 30));
  EXPECT_EQ(s.ExitCode(red), 4) << s.Log(red);
  EXPECT_TRUE(Contains(s.Log(red), "banned from this server")) << s.Log(red);
  // Another machine still gets in.
  testsupport::RawEnetClient other("127.0.0.2");
  EXPECT_TRUE(other.Connect(s.port(), 3, 0x4F430001, 10000));
  other.Disconnect();

  EXPECT_EQ(console.Ask("quit"), "ok: shutting down\n");
  ASSERT_TRUE(s.Wait(server, 30));
  console.Close();

  // The same data directory after a restart: the ban holds.
  pid_t again = s.StartServer(60);
  ASSERT_TRUE(console.Connect(data / "console.sock", 30)) << s.Log(again);
  ASSERT_TRUE(WaitUntil([&] { return Contains(console.Ask("status"), "ok: dedicated server on port"); }, 30));
  std::string bans = console.Ask("bans");
  // The first ban was given no minutes and reads "until lifted". The text compared ends after the
  // second address, because what remains of its 30 minutes varies.
  EXPECT_TRUE(Contains(bans, "ok: 2 ban(s)\n  127.0.0.1  until lifted\n  127.0.0.3  ")) << bans;
  testsupport::RawEnetClient banned("127.0.0.1");
  EXPECT_FALSE(banned.Connect(s.port(), 3, 0x4F430001, 10000));
  EXPECT_EQ(banned.DisconnectData(), 7u) << "refused as banned";

  EXPECT_EQ(console.Ask("unban 127.0.0.1"), "ok: unbanned 127.0.0.1\n");
  // The second unban fails because the first really removed the entry.
  EXPECT_EQ(console.Ask("unban 127.0.0.1"), "error: 127.0.0.1 is not banned\n");
  pid_t blue = s.StartClient("Blue", {s.DumpStep(4, "blue-in")}, 5);
  ASSERT_TRUE(s.Wait(blue, 30));
  EXPECT_EQ(s.ExitCode(blue), 0) << s.Log(blue);
  EXPECT_TRUE(HasPlayer(s.Dump("blue-in"), "Blue"));
  const std::string audit = ReadFile(data / "console-audit.log");
  // This entry was written by the first server process, so finding it here also shows that a
  // restart keeps the old log.
  EXPECT_TRUE(Contains(audit, "ok \"ban 127.0.0.1\" -> \"banned 127.0.0.1\"")) << audit;
  EXPECT_TRUE(Contains(audit, "ok \"unban 127.0.0.1\"")) << audit;
  // Without quit the server could run on for its 60 s, longer than the 30 s that WaitAll allows.
  console.Ask("quit");
  EXPECT_TRUE(s.WaitAll(30));
}

TEST(Console, TheMasterServerListsHostsAndBansAcrossARestartFromTheTerminalAndTheSocket) {
  GameSession s;
  const auto data = s.dir() / "data-master";
  std::filesystem::create_directories(data);
  // Port 0 lets the system choose a free port. The restart passes the chosen number instead, and
  // both runs share one data directory.
  auto startMaster = [&](game::test::MasterServerProcess& m, int port) {
    return m.Start({MASTER_SERVER_BIN, "--port", std::to_string(port), "--bind", "127.0.0.1", "--data-dir", data.string()});
  };
  game::test::MasterServerProcess master;
  ASSERT_TRUE(startMaster(master, 0));
  // Read comes first in each round, so that `done` judges the newest output.
  auto waitMaster = [](game::test::MasterServerProcess& m, const std::function<bool()>& done) {
    return WaitUntil([&] {
      m.Read();
      return done();
    }, 30);
  };
  ASSERT_TRUE(waitMaster(master, [&] { return master.Port() != 0; })) << master.Output();
  const int port = master.Port();
  pid_t server = s.StartServer(60, {}, "--auto-register --server-name Harbour --master 127.0.0.1:" + std::to_string(port));

  ConsoleClient console;
  ASSERT_TRUE(console.Connect(data / "console.sock", 30)) << master.Output();
  ASSERT_TRUE(WaitUntil([&] { return Contains(console.Ask("hosts"), "ok: 1 host(s)\n  Harbour  127.0.0.1:"); }, 30))
      << console.Ask("hosts") << s.Log(server);
  // The terminal runs the same commands; its replies go to the program's output.
  ASSERT_TRUE(master.WriteLine("hosts"));
  ASSERT_TRUE(waitMaster(master, [&] { return Contains(master.Output(), "ok: 1 host(s)"); })) << master.Output();

  EXPECT_EQ(console.Ask("ban 127.0.0.2"), "ok: banned 127.0.0.2\n");
  testsupport::RawEnetClient banned("127.0.0.2");
  EXPECT_FALSE(banned.Connect(port, 3, 0x4F430001, 10000));
  EXPECT_EQ(banned.DisconnectData(), 7u);

  ASSERT_TRUE(master.WriteLine("quit"));
  EXPECT_EQ(master.WaitExit(20000), 0) << master.Output();
  console.Close();
  game::test::MasterServerProcess again;
  ASSERT_TRUE(startMaster(again, port));
  ASSERT_TRUE(waitMaster(again, [&] { return again.Port() != 0; })) << again.Output();
  testsupport::RawEnetClient stillBanned("127.0.0.2");
  EXPECT_FALSE(stillBanned.Connect(port, 3, 0x4F430001, 10000));
  EXPECT_EQ(stillBanned.DisconnectData(), 7u);
  // A third address gets in, so the refusal above is due to the ban and not to a master that turns
  // everyone away.
  testsupport::RawEnetClient other("127.0.0.3");
  EXPECT_TRUE(other.Connect(port, 3, 0x4F430001, 10000));

  const std::string audit = ReadFile(data / "console-audit.log");
  for (const char* line : {"socket(uid=", "terminal ok \"hosts\"", "ok \"ban 127.0.0.2\"", "terminal ok \"quit\""}) {
    EXPECT_TRUE(Contains(audit, line)) << line << " missing from:\n" << audit;
  }
  s.Kill(server);
}

// A self-registering server's new limit, from its console or a reload, reaches the master's list.
TEST(Console, ADedicatedServersNewPlayerLimitReachesTheMastersList) {
  GameSession s;
  game::test::MasterServerProcess master;
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1", "--data-dir",
                            (s.dir() / "data-master").string()}));
  ASSERT_TRUE(WaitUntil([&] {
    master.Read();
    return master.Port() != 0;
  }, 30)) << master.Output();
  // Must come before StartServer, so that the server starts with a limit of 9.
  s.Configure({{"server", {{"maxPlayers", 9}}}});
  pid_t server = s.StartServer(90, {}, "--auto-register --server-name Harbour --master 127.0.0.1:" +
                                           std::to_string(master.Port()));
  ConsoleClient masterConsole, serverConsole;
  ASSERT_TRUE(masterConsole.Connect(s.dir() / "data-master" / "console.sock", 30)) << master.Output();
  ASSERT_TRUE(serverConsole.Connect(s.dir() / "data-server" / "console.sock", 30)) << s.Log(server);
  // rfind(want, 0) == 0 means "starts with". For "0/7 players" the reply must begin with one host,
  // its name, address and port, then that count, so a second entry for the same server would fail
  // too.
  auto listed = [&](const std::string& players) {
    const std::string want = "ok: 1 host(s)\n  Harbour  127.0.0.1:" + std::to_string(s.port()) + "  " + players;
    return WaitUntil([&] { return masterConsole.Ask("hosts").rfind(want, 0) == 0; }, 30);
  };
  ASSERT_TRUE(listed("0/9 players")) << masterConsole.Ask("hosts") << s.Log(server);

  EXPECT_EQ(serverConsole.Ask("maxplayers 7"), "ok: player limit 7\n");
  EXPECT_TRUE(listed("0/7 players")) << masterConsole.Ask("hosts") << s.Log(server);
  // The list a menu gets is the master's printed list.
  EXPECT_TRUE(WaitUntil([&] {
    master.Read();
    return Contains(master.Output(), "Harbour IP: 127.0.0.1 Port: " + std::to_string(s.port()) + " Pl: 0/7\n");
  }, 30)) << master.Output();

  // reload takes the settings' limit again: that one reaches the master too.
  EXPECT_TRUE(Contains(serverConsole.Ask("reload"), ", player limit 9")) << s.Log(server);
  // The limit goes 9, 7, 9: the console's 7 did not change the settings, so reload brings back 9.
  EXPECT_TRUE(listed("0/9 players")) << masterConsole.Ask("hosts") << s.Log(server);
  EXPECT_TRUE(Contains(s.Log(server), "Announced the player limit 7 to the master server")) << s.Log(server);
  s.Kill(server);
}

// The dedicated server's terminal: the same commands on stdin, replies on stdout.
TEST(Console, TheDedicatedServerTakesCommandsFromItsTerminal) {
  GameSession s;
  const auto data = s.dir() / "data-terminal";
  std::filesystem::create_directories(data);
  game::test::MasterServerProcess server;  // any program with a writable stdin and readable output
  // --max-seconds ends the server even if the terminal's quit never works.
  ASSERT_TRUE(server.Start({GAME_BIN, "--headless", "--server", "--port", "0", "--data-dir", data.string(),
                            "--max-seconds", "60"}));
  ASSERT_TRUE(WaitUntil([&] {
    server.Read();
    return Contains(server.Output(), "dedicated server: listening on port");
  }, 30)) << server.Output();
  ASSERT_TRUE(server.WriteLine("maxplayers 12"));
  ASSERT_TRUE(server.WriteLine("status"));
  // Both commands are sent at once but only the reply to status is awaited. They run in order, so
  // by then the reply to maxplayers is in the output and status already counts with 12.
  ASSERT_TRUE(WaitUntil([&] {
    server.Read();
    return Contains(server.Output(), "ok: dedicated server on port");
  }, 30)) << server.Output();
  EXPECT_TRUE(Contains(server.Output(), "ok: player limit 12\n")) << server.Output();
  EXPECT_TRUE(Contains(server.Output(), ": 0/12 players")) << server.Output();
  ASSERT_TRUE(server.WriteLine("quit"));
  EXPECT_EQ(server.WaitExit(30000), 0) << server.Output();
  const std::string audit = ReadFile(data / "console-audit.log");
  // The word "terminal" stands where commands from the socket have "socket(uid=", so the log shows
  // which way a command came in.
  EXPECT_TRUE(Contains(audit, " terminal ok \"maxplayers 12\" -> \"player limit 12\"")) << audit;
  EXPECT_TRUE(Contains(audit, " terminal ok \"quit\"")) << audit;
}

}  // namespace
}  // namespace itest
