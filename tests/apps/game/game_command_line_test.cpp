// The game's command line as a new user meets it: every mistake gets a non-zero exit code and a
// line saying what is wrong, and a headless client never idles or exits 0 after losing its server.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>

#include <chrono>
#include <regex>
#include <thread>

#include "tests/apps/game/game_process.h"
#include "tests/support/free_udp_port.h"

// POSIX leaves this declaration to the program; posix_spawn below passes it on so the server
// inherits the test's environment.
extern char** environ;

namespace gametest {
namespace {

// One command line with the exit code it must give and a text its output must contain. The label
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct Case {
  const char* label;
  std::string args;  // "DIR" is replaced by the case's temporary folder
  int code;
  const char* says;
};

// Replaces every DIR, not just the first: with the folder /tmp/x, "--data-dir DIR --config
// DIR/none.json" becomes "--data-dir /tmp/x --config /tmp/x/none.json".
std::string WithDir(std::string args, const fs::path& dir) {
  for (size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.string());
  return args;
}

class GameCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(GameCommandLine, ExitsWithItsCodeAndSaysWhy) {
  const Case& c = GetParam();
  TempDir dir;
  // Every case gets all four files and uses those its arguments name: cut-off JSON, valid JSON
  // that is not an object, a plain file where a folder would have to be, and a player limit above
  // 50. The streams are temporaries, closed at the end of each statement, so the contents are
  // written before the game starts.
  std::ofstream(dir.path / "broken.json") << "{\"server\": {";
  std::ofstream(dir.path / "list.json") << "[1, 2]";
  std::ofstream(dir.path / "a-file") << "x";
  std::ofstream(dir.path / "limit.json") << R"({"server": {"maxPlayers": 80}})";
  Outcome o = RunGame(WithDir(c.args, dir.path), dir);
  EXPECT_EQ(o.code, c.code) << o.output;
  EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
}

// Code 2 stands for an unknown option, a value out of range or options that clash; code 1 for a
// config file, data folder, --connect or --clock the game cannot use. The player limit shows both:
// 51 on the command line gives 2, 80 from a file gives 1. Numbers sit just outside their range,
// such as -1 and 65536 for ports. The nan cases matter because every ordered comparison with nan
// is false, so a check written as "below the minimum" would let it through. A short --max-seconds
// ends runs that do start.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameCommandLine,
    ::testing::Values(
        Case{"MissingConfig", "--headless --data-dir DIR --config DIR/none.json --max-seconds 0.1", 1,
             "--config: cannot read"},
        Case{"MalformedConfig", "--headless --data-dir DIR --config DIR/broken.json --max-seconds 0.1", 1,
             "is not a JSON object"},
        Case{"ConfigNotAnObject", "--headless --data-dir DIR --config DIR/list.json --max-seconds 0.1", 1,
             "is not a JSON object"},
        Case{"NegativePort", "--server --data-dir DIR --port -1 --max-seconds 0.1", 2, "--port must be from 0 to 65535"},
        Case{"PortTooHigh", "--server --data-dir DIR --port 65536 --max-seconds 0.1", 2, "--port must be"},
        Case{"NoPlayers", "--server --data-dir DIR --max-players 0 --max-seconds 0.1", 2,
             "--max-players must be from 1 to 50"},
        Case{"TooManyPlayers", "--server --data-dir DIR --max-players 51 --max-seconds 0.1", 2,
             "--max-players must be from 1 to 50"},
        Case{"PlayerLimitFromSettings", "--server --data-dir DIR --config DIR/limit.json --max-seconds 0.1", 1,
             "the player limit must be from 1 to 50"},
        Case{"FrameTimeNotANumber", "--headless --data-dir DIR --frame-time nan --max-seconds 0.1", 2,
             "--frame-time must be in (0, 0.25]"},
        Case{"TimeLimitNegative", "--headless --data-dir DIR --max-seconds -1", 2, "--max-seconds must be 0"},
        Case{"TimeLimitNotANumber", "--headless --data-dir DIR --max-seconds nan", 2, "--max-seconds must be 0"},
        Case{"UnknownOption", "--headless --data-dir DIR --no-such-option --max-seconds 0.1", 2,
             "--no-such-option"},
        Case{"PaceBothWays", "--headless --data-dir DIR --realtime --unpaced --max-seconds 0.1", 2,
             "exclude each other"},
        Case{"DataDirNotWritable", "--headless --data-dir DIR/a-file/prefs --max-seconds 0.1", 1,
             "cannot be written; give another --data-dir, or --in-memory-prefs"},
        Case{"DataDirInMemoryAccepted", "--headless --data-dir DIR/a-file/prefs --in-memory-prefs --max-seconds 0.1",
             0, "kept in memory for this run"},
        Case{"HeadlessWithNothingToDo", "--headless --data-dir DIR --max-seconds 0.1", 0,
             "headless with nothing to do (no --script, --connect, --offline or --server): showing the menu for 0.1"},
        Case{"HelpShowsDefaults", "--help", 0, "(default: server.maxPlayers, 50)"},
        Case{"ConnectWithoutPort", "--headless --data-dir DIR --connect 127.0.0.1", 1, "--connect wants HOST:PORT"},
        Case{"ClockNotADate", "--headless --data-dir DIR --clock tomorrow --max-seconds 0.1", 1,
             "--clock wants \"YYYY-MM-DD HH:MM:SS\""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

TEST(GameCommandLineHelp, EveryOptionShowsItsDefault) {
  TempDir dir;
  Outcome o = RunGame("--help", dir);
  ASSERT_EQ(o.code, 0);
  for (const char* flag : {"--config", "--data-dir", "--name", "--port", "--max-players", "--build-version", "--master",
                           "--server-name", "--clock", "--seed", "--frame-time", "--max-seconds", "--realtime", "--unpaced",
                           "--in-memory-prefs"}) {
    // The line break and spaces tie the flag to the start of its own line, so a mention inside
    // another option's text does not count, and "default" must follow before that line ends.
    std::regex line(std::string("\n +") + flag + "[^\n]*default");
    EXPECT_TRUE(std::regex_search(o.output, line)) << flag << " shows no default:\n" << o.output;
  }
}

// Asking for port 0 lets the system choose, so the log line is the only way to learn the number.
// BackgroundServer depends on the same line.
TEST(GameServer, PortZeroListensOnAFreePortAndSaysWhich) {
  TempDir dir;
  Outcome o = RunGame("--server --data-dir " + dir.path.string() + " --port 0 --max-seconds 0.5", dir);
  EXPECT_EQ(o.code, 0) << o.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.output, m, std::regex("listening on port ([0-9]+)"))) << o.output;
  EXPECT_GT(std::stoi(m[1]), 0);
}

TEST(HeadlessClient, ThatCannotConnectExitsNonZeroSayingWhy) {
  TempDir dir;
  const int port = testsupport::FreeUdpPort();  // nobody listens there
  ASSERT_GT(port, 0);
  // The 120 seconds are only a ceiling; the client is expected to give up by itself with code 4,
  // the code also expected when a server is lost later.
  Outcome o = RunGame("--headless --data-dir " + dir.path.string() + " --max-seconds 120 --connect 127.0.0.1:" +
                          std::to_string(port),
                      dir);
  EXPECT_EQ(o.code, 4) << o.output;
  EXPECT_NE(o.output.find("could not connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << o.output;
}

// A dedicated server in the background, on a free port it reports in its log.
struct BackgroundServer {
  pid_t pid = -1;
  int port = 0;
  // Returns once the log names the port. If the spawn fails or 60 seconds pass, port stays 0,
  // which the tests assert on before going further.
  BackgroundServer(TempDir& dir, double seconds) {
    fs::create_directories(dir.path / "server");
    // exec replaces the shell with the game, so pid is the server itself and a signal or waitpid
    // reaches it rather than a shell around it.
    std::string cmd = "exec " + std::string(GAME_BIN) + " --server --port 0 --data-dir " +
                      (dir.path / "server").string() + " --max-seconds " + std::to_string(seconds) + " >" +
                      (dir.path / "server.log").string() + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    // pid is unspecified after a failed spawn, so it is put back to -1, the mark for no process.
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::smatch m;
    while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
      std::string log = ReadText(dir.path / "server.log");
      // The match points into log, so the port is converted here, while that string still exists.
      if (std::regex_search(log, m, std::regex("listening on port ([0-9]+)"))) {
        port = std::stoi(m[1]);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Blocks until the server ends and gives its exit code, or 128 plus the signal number as shells
  // do: SIGKILL, 9, gives 137. Returns -1 when there is nothing to wait for.
  int Wait() {
    int st = 0;
    if (pid > 0 && ::waitpid(pid, &st, 0) == pid) {
      // Once reaped, the number may be given to another process; clearing it keeps the destructor
      // from killing that one.
      pid = -1;
      return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    return -1;
  }
  // A failed ASSERT leaves the test early, so the server is killed here and then reaped, leaving
  // no zombie. Tests declare the TempDir first, so the folder outlives the server that writes into
  // it.
  ~BackgroundServer() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      Wait();
    }
  }
};

TEST(HeadlessClient, WhoseServerGoesAwayExitsNonZeroSayingWhy) {
  TempDir dir;
  // The server stops at its own limit of 5 seconds, well before the client's 120, so the client
  // has to notice the loss.
  BackgroundServer server(dir, 5);
  ASSERT_GT(server.port, 0) << ReadText(dir.path / "server.log");
  const std::string where = "127.0.0.1:" + std::to_string(server.port);
  Outcome o = RunGame("--headless --data-dir " + dir.path.string() + " --max-seconds 120 --connect " + where, dir);
  EXPECT_EQ(o.code, 4) << o.output;
  EXPECT_NE(o.output.find("lost the server at " + where), std::string::npos) << o.output;
  // Shows that the server ended normally at its limit and did not crash, which would have looked
  // the same to the client.
  EXPECT_EQ(server.Wait(), 0);
}

// Unpaced, three game seconds pass in a few milliseconds; a joined client keeps the wall clock.
TEST(HeadlessClient, JoinedRunsAtTheWallClocksPaceByDefault) {
  TempDir dir;
  // 60 seconds outlast the client's 3, so the run ends by the client's own limit with code 0.
  BackgroundServer server(dir, 60);
  ASSERT_GT(server.port, 0) << ReadText(dir.path / "server.log");
  // Started after the server is up, so the server's start does not lengthen the measured time.
  auto start = std::chrono::steady_clock::now();
  Outcome o = RunGame("--headless --data-dir " + dir.path.string() + " --max-seconds 3 --connect 127.0.0.1:" +
                          std::to_string(server.port),
                      dir);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(o.code, 0) << o.output;
  // Half a second of slack below the 3 asked for; process start and joining can only add to the
  // time.
  EXPECT_GE(seconds, 2.5) << o.output;
}

}  // namespace
}  // namespace gametest
