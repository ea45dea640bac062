/*
 * Commands reach a running server through a Unix socket or a terminal, and each one leaves a line
 * in the audit log. The socket tests run a real console in a temporary directory: a client asks
 * from a second thread while the test thread polls, since the console does its work inside Poll.
 * Others open sockets directly to see which existing files may be replaced and who may connect.
 * The terminal reader is fed through a pipe, and the audit format is checked on fixed values.
 */
#include "engine/console/control_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/console/admin_console.h"
#include "engine/console/terminal_lines.h"
#include "tests/support/console_client.h"
#include "tests/support/unprivileged.h"

namespace engine::console {
namespace {

// A fresh directory for one test, removed with all it holds. It is declared before the consoles
// and sockets, so it outlives them.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "console-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

// Polls the console until `done` or a deadline.
template <class F>
bool ServeUntil(AdminConsole& console, F done) {
  // The deadline turns a hang into a plain false. The steady clock is used because changes to the
  // system time do not move it.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    console.Poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The client asks from a thread while this one serves the console.
std::string AskServed(AdminConsole& console, testsupport::ConsoleClient& client, const std::string& line) {
  std::string reply;
  bool got = false;
  std::thread t([&] {
    reply = client.Ask(line);
    got = true;
  });
  // The result is not needed here: if the deadline passes, the caller's check of the reply tells.
  ServeUntil(console, [&] { return got; });
  // The thread uses this function's locals by reference, so it must end before they go and before
  // `reply` is read.
  t.join();
  return reply;
}

TEST(ControlSocket, IsMadeOwnerOnlyAnswersEachLineAndIsRemovedAtTheEnd) {
  TempDir dir;
  const auto path = dir.path / kControlSocketName;
  {
    AdminConsole console;
    int runs = 0;
    // The counter goes into the reply, so "pong a 1" also shows that the line was carried out
    // once.
    console.commands().Add("ping", "", "", 0, -1, [&](const CommandLine& c) { return Ok("pong " + c.rest + " " + std::to_string(++runs)); });
    // A fixed time makes the audit stamp predictable: 1800000000 is 2027-01-15T08:00:00Z.
    console.wallClock = [] { return std::time_t(1800000000); };
    console.Open({dir.path, -1});
    ASSERT_TRUE(console.SocketOpen());
    struct stat st {};
    // lstat looks at the path itself and would not follow a link.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    testsupport::ConsoleClient client;
    ASSERT_TRUE(client.TryConnect(path));
    EXPECT_EQ(AskServed(console, client, "ping a"), "ok: pong a 1\n");
    EXPECT_EQ(AskServed(console, client, "launch"), "error: unknown command \"launch\" (help lists the commands)\n");
    // An over-long line is answered as such and ends the connection.
    std::string reply = AskServed(console, client, std::string(kMaxCommandBytes + 100, 'p'));
    // rfind with position 0 matches only at the start, so this checks the prefix of the reply.
    EXPECT_EQ(reply.rfind("error: command too long", 0), 0u) << reply;

    // The log is read while the console is still open, so each entry has to reach the file without
    // waiting for shutdown.
    const std::string audit = [&] {
      std::ifstream in(dir.path / kAuditLogName);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The client runs in this same process, so the user the socket reports for it is our own.
    const std::string uid = "socket(uid=" + std::to_string(geteuid()) + ")";
    EXPECT_NE(audit.find("2027-01-15T08:00:00Z " + uid + " ok \"ping a\" -> \"pong a 1\"\n"), std::string::npos) << audit;
    EXPECT_NE(audit.find(uid + " error \"launch\""), std::string::npos) << audit;
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "the socket goes with its console";
}

TEST(ControlSocket, ReplacesAStaleFileButNotALiveSocketNorAnotherFile) {
  TempDir dir;
  const auto path = dir.path / kControlSocketName;
  std::string error;
  {
    // A stale socket: bound by a run that is gone (nobody accepts).
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The struct is zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Closing a bound socket does not remove its file. What stays is a socket nobody listens on,
    // which the next Open has to tell from a live one.
    close(fd);
    ControlSocket first;
    ASSERT_TRUE(first.Open(path, error)) << error;
    // A second server on the same directory leaves the live one alone.
    ControlSocket second;
    EXPECT_FALSE(second.Open(path, error));
    EXPECT_NE(error.find("another running server"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  // Not a socket: left as it is.
  std::ofstream(path) << "notes";
  // The sockets above went out of scope, which freed the path for the ordinary file just written.
  ControlSocket third;
  EXPECT_FALSE(third.Open(path, error));
  EXPECT_NE(error.find("is not a socket"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  // Too long a path for a Unix socket.
  EXPECT_FALSE(third.Open(dir.path / std::string(120, 'x'), error));
  // The path field of a Unix address holds 108 bytes on Linux, so a name of 120 characters cannot
  // fit in any directory.
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

TEST(ControlSocket, RefusesAnotherUser) {
  TempDir dir;
  // mkdtemp makes the directory 0700, which would stop the other user before the socket's mode was
  // ever asked.
  std::filesystem::permissions(dir.path, std::filesystem::perms(0755));  // only the socket's own mode guards it
  ControlSocket socket;
  std::string error;
  ASSERT_TRUE(socket.Open(dir.path / kControlSocketName, error)) << error;
  // Taken before the switch of user, to tell inside whether a switch took place.
  const uid_t owner = geteuid();
  testsupport::RunUnprivileged([&] {
    if (geteuid() == owner) GTEST_SKIP() << "no other user to try as (run as root to check)";
    testsupport::ConsoleClient client;
    EXPECT_FALSE(client.TryConnect(dir.path / kControlSocketName));
    // On Linux connecting needs write permission on the socket file, and 0600 gives others none.
    EXPECT_EQ(errno, EACCES);
  });
}

TEST(TerminalLines, QueuesLinesCutsOverlongOnesAndEndsAtEndOfInput) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  TerminalLines lines(p[0]);
  // Four lines: one with a carriage return that must be dropped, a plain one, one 50 bytes over
  // the limit, and one after it to show that reading goes on at the next line.
  std::string input = "status\r\nsay hi\n" + std::string(kMaxCommandBytes + 50, 'x') + "\nquit\n";
  ASSERT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(p[1]);  // end of input: the thread stops instead of spinning
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (lines.Open() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(lines.Open());
  // Taken once the reader has seen the end of input, so no line can still be on its way.
  std::vector<std::string> got = lines.Take();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "status");
  EXPECT_EQ(got[1], "say hi");
  EXPECT_EQ(got[2].size(), kMaxCommandBytes + 1) << "cut one over the limit, so that the parser refuses it";
  EXPECT_EQ(got[3], "quit");
  close(p[0]);
}

TEST(AuditLog, QuotesWhatCouldForgeALine) {
  // Quotes and backslashes in the command are escaped, and only the first line of the reply is
  // kept, so one command stays one line in the log.
  std::string line = AuditLog::Format(0, "terminal", true, "say \"hi\"\\", "line one\nline two");
  EXPECT_EQ(line, "1970-01-01T00:00:00Z terminal ok \"say \\\"hi\\\"\\\\\" -> \"line one\"");
  std::string cut = AuditLog::Format(0, "terminal", false, "x", std::string(500, 'r') + "\x1b");
  EXPECT_NE(cut.find("..."), std::string::npos);
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(AuditLog::Format(0, "t", true, "a\x1b" "b", "").find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace engine::console
