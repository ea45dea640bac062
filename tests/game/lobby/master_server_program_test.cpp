// The master-server program itself, run as a process, with real lobby clients over UDP on
// 127.0.0.1. Every registered address is a loopback address: the liveness probe dials it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "game/lobby/network_master_server.h"
#include "tests/game/lobby/lobby_test_client.h"
#include "tests/game/lobby/master_server_process.h"

namespace game {
namespace {

using M = MasterMsgTypes;
using test::LobbyTestClient;

// The limit of 10 and the count of 0 are what the log test expects to see as "0/10".
M::Room MakeRoom(const std::string& name, const std::string& address, int port) {
  return M::Room{name, address, port, 10, 0, "1.0"};
}

std::vector<std::string> Names(const std::vector<M::Room>& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r.hostName);
  return out;
}

// One master process per test, with the clients that talk to it. The clients are declared after
// the process and so are destroyed first, while it still runs.
class MasterServerProgram : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!configPath.empty()) std::filesystem::remove(configPath);
  }

  // Starts the program on a free port of 127.0.0.1; `settings` is the JSON of its settings file.
  void Start(const std::string& settings = "") {
    std::vector<std::string> args{MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"};
    if (!settings.empty()) {
      // Process number and test name keep the file apart from those of tests running at the same
      // time.
      configPath = (std::filesystem::temp_directory_path() /
                    ("master-server-test-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                       .string();
      // The stream is a temporary that closes at the end of this statement, so the settings are
      // fully written before the program starts and reads them.
      std::ofstream(configPath) << settings;
      args.push_back("--config");
      args.push_back(configPath);
    }
    ASSERT_TRUE(proc.Start(args));
    // Generous: a loaded two-core machine can take seconds to start a process.
    ASSERT_TRUE(PumpUntil([&] { return proc.Port() != 0; }, 30000)) << proc.Output();
    port = static_cast<uint16_t>(proc.Port());
  }

  // Clients that a test keeps outside `clients` are not updated here; such a test must do it in
  // its own frame.
  void Frame() {
    proc.Read();
    for (auto& c : clients) c->Update();
  }
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    return test::PumpUntil([this] { Frame(); }, done, timeoutMs);
  }

  // The reference stays good while more clients are added: the vector holds pointers, so growing
  // it doesn't move the client itself.
  LobbyTestClient& Connect() {
    clients.push_back(std::make_unique<LobbyTestClient>());
    LobbyTestClient& c = *clients.back();
    EXPECT_TRUE(c.Connect(port));
    EXPECT_TRUE(PumpUntil([&] { return c.IsConnected(); })) << proc.Output();
    return c;
  }

  // Also used for its effect alone: the request follows what this client sent before, so once the
  // answer is here the master has dealt with those messages. Many tests call it after Register and
  // ignore the result.
  std::vector<M::Room> ListSeenBy(LobbyTestClient& c) {
    int before = c.listsReceived;
    c.RequestList();
    EXPECT_TRUE(PumpUntil([&] { return c.listsReceived > before; })) << proc.Output();
    return c.lastList.value_or(std::vector<M::Room>{});
  }

  test::MasterServerProcess proc;
  std::string configPath;
  uint16_t port = 0;
  std::vector<std::unique_ptr<LobbyTestClient>> clients;
};

TEST_F(MasterServerProgram, ShowsStatusAndStampedLog) {
  Start();
  EXPECT_NE(proc.Output().find("Offline"), std::string::npos);
  EXPECT_NE(proc.Output().find("Online\nPort: " + std::to_string(port)), std::string::npos);
  LobbyTestClient& a = Connect();
  a.Register(MakeRoom("Shown", "127.0.0.1", 7001));
  ListSeenBy(a);
  // The line comes through the program's output, which may lag behind the reply over UDP, so the
  // test waits for it.
  ASSERT_TRUE(PumpUntil([&] { return proc.Count("    Shown IP: 127.0.0.1 Port: 7001 Pl: 0/10") > 0; }));
  EXPECT_NE(proc.Output().find(" Клиент подключился!"), std::string::npos);
  EXPECT_NE(proc.Output().find(" Регистрацыя нового хоста!"), std::string::npos);
}

TEST_F(MasterServerProgram, SameAddressAndPortKeepsTheFirstName) {
  Start();
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  a.Register(MakeRoom("First", "127.0.0.1", 7000));
  // Two connections have no order between them. Waiting for this answer makes sure "First" is
  // registered before "Second" is sent.
  ListSeenBy(a);
  b.Register(MakeRoom("Second", "127.0.0.1", 7000));
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"First"}));
}

TEST_F(MasterServerProgram, CountUpdatesOnlyTheSendersHost) {
  Start();
  LobbyTestClient& host = Connect();
  LobbyTestClient& other = Connect();
  host.Register(MakeRoom("Mine", "127.0.0.1", 7000));
  ListSeenBy(host);
  other.Register(MakeRoom("Theirs", "127.0.0.1", 7001));
  ListSeenBy(other);
  // Port 7001 belongs to the other client, so this count must change nothing; the 0 expected for
  // the second entry checks it.
  host.SendCount(7001, 8);
  host.SendCount(7000, 4);
  auto list = ListSeenBy(host);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].currentPlayer, 4);
  EXPECT_EQ(list[1].currentPlayer, 0);
}

TEST_F(MasterServerProgram, AnswersGetIpOnly) {
  Start();
  LobbyTestClient& a = Connect();
  a.Inquire("GetIp");
  // The spelling "GetIp" must get no answer. The list that comes back shows that the inquiry has
  // been passed, so an empty `addresses` means refused and not merely late.
  ListSeenBy(a);
  EXPECT_TRUE(a.addresses.empty());
  a.Inquire("getIp");
  ASSERT_TRUE(PumpUntil([&] { return !a.addresses.empty(); }));
  EXPECT_EQ(a.addresses, (std::vector<std::string>{"127.0.0.1"}));
}

TEST_F(MasterServerProgram, EmptyListIsAnEmptyArray) {
  Start();
  LobbyTestClient& a = Connect();
  auto list = ListSeenBy(a);
  // ListSeenBy returns an empty list also when none has come; this check tells the two apart.
  ASSERT_TRUE(a.lastList.has_value());
  EXPECT_TRUE(list.empty());
}

TEST_F(MasterServerProgram, UnregistrationRemovesOnlyTheSendersEntry) {
  Start();
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  a.Register(MakeRoom("A", "127.0.0.1", 7001));
  ListSeenBy(a);
  b.Register(MakeRoom("B", "127.0.0.1", 7002));
  ListSeenBy(b);
  // The name sent is that of the other host. The master goes by the connection, so A is removed
  // and B stays.
  a.Unregister("B");
  EXPECT_EQ(Names(ListSeenBy(a)), (std::vector<std::string>{"B"}));
}

TEST_F(MasterServerProgram, MalformedTrafficIsDroppedAndOthersAreServed) {
  Start();
  LobbyTestClient& good = Connect();
  LobbyTestClient& bad = Connect();
  good.Register(MakeRoom("Good", "127.0.0.1", 7001));
  ListSeenBy(good);
  const std::pair<uint16_t, std::vector<uint8_t>> junk[] = {
      {M::RegisterHostId, {5, 0, 'a'}}, {M::RegisterHostId, {0xFF, 0x7F}}, {M::CurrentPlayerHostId, {251}},
      {M::MessageIpAdder, {1, 0, 0xFF}}, {155, {}},     {161, {1}},
      {0xFFFF, {0}},
  };
  for (const auto& [type, body] : junk) bad.SendRaw(type, body);
  // The sender of the junk still gets its list: the bad messages are dropped, but its connection
  // is kept.
  ListSeenBy(bad);
  EXPECT_EQ(Names(ListSeenBy(good)), (std::vector<std::string>{"Good"}));
  // Four of the entries use a named lobby message type. The bound asks for at least that many log
  // lines and leaves open whether the plain numbers add more.
  EXPECT_GE(proc.Count("Dropped a malformed"), 4);
  EXPECT_TRUE(proc.Running());
}

// A client that lies and floods: registers another machine's address, forty hosts with 2000-byte
// names, and thousands of refused registrations. The real host is listed, the list keeps its
// room for later hosts, the log stays short, and the liar's entries go with its connection.
TEST_F(MasterServerProgram, AHostileClientCannotSpoofCrowdOrFloodTheList) {
  // The flood here is of refusals, so the rate limit (tried on its own below) is lifted.
  Start(R"({"requestsPerSecond": 100000, "requestBurst": 100000})");
  LobbyTestClient& liar = Connect();
  liar.Register(MakeRoom("Spoofed", "192.0.2.10", 7000));  // a machine it is not
  for (int i = 0; i < 40; ++i) liar.Register(MakeRoom(std::string(2000, 'x'), "127.0.0.1", 7100 + i));
  auto list = ListSeenBy(liar);
  ASSERT_EQ(list.size(), 1u);  // one host per connection, its name cut
  EXPECT_EQ(list[0].hostName.size(), NetworkMasterServer::kMaxHostNameBytes);
  // Ports 7100 to 7139 were sent. Finding 7100 shows that the first accepted registration stands
  // and later ones don't replace it.
  EXPECT_EQ(list[0].hostPort, 7100);

  // The ports run from 7000 to 9999, so they stay valid and the address is what gets these
  // refused.
  for (int i = 0; i < 3000; ++i) liar.Register(MakeRoom("Again", "192.0.2.10", 7000 + i % 60000));
  ListSeenBy(liar);
  // By now 3040 registrations have been turned down: the first one, 39 of the forty, and these
  // 3000.
  EXPECT_LT(proc.Count("refused"), 40) << "refusals are logged a few times a second, not once each";

  LobbyTestClient& real = Connect();
  real.Register(MakeRoom("Real", "127.0.0.1", 7000));
  list = ListSeenBy(real);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].hostName, "Real");
  EXPECT_EQ(list[1].hostIPadres, "127.0.0.1");

  // Closing the connection is enough to lose the entry; no unregistration is sent.
  liar.Net().Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return proc.Count("Хост потерян!") > 0; })) << proc.Output();
  EXPECT_EQ(Names(ListSeenBy(real)), (std::vector<std::string>{"Real"}));
}

// A game host stand-in that only listens, so the probe finds it.
struct FakeGameHost {
  engine::net::NetServer net;
  uint16_t port = 0;
  // Port 0 picks a free port, so its number can be read only after Listen.
  FakeGameHost() {
    EXPECT_TRUE(net.Listen(0, engine::net::ConnectionConfig{}, "127.0.0.1"));
    port = net.Port();
  }
};

TEST_F(MasterServerProgram, HostThatGoesAwayLeavesTheListThroughTheProbe) {
  // The delay is shortened to one second so the probe comes round within the test.
  Start(R"({"hostCheckDelaySeconds": 1})");
  FakeGameHost staying;
  auto leaving = std::make_unique<FakeGameHost>();
  // Both game hosts must be updated while the test waits: one that isn't couldn't answer the probe
  // and would look dead. `leaving` is checked because it is destroyed midway.
  auto frame = [&] {
    Frame();
    staying.net.Update();
    if (leaving) leaving->net.Update();
  };
  LobbyTestClient& keeper = Connect();
  keeper.Register(MakeRoom("Staying", "127.0.0.1", staying.port));
  ListSeenBy(keeper);

  // Kept out of `clients` so the test can destroy it alone; for that reason the waits below update
  // it themselves.
  auto host = std::make_unique<LobbyTestClient>();
  ASSERT_TRUE(host->Connect(port));
  ASSERT_TRUE(test::PumpUntil([&] { frame(); host->Update(); }, [&] { return host->IsConnected(); }));
  host->Register(MakeRoom("Leaving", "127.0.0.1", leaving->port));
  int lists = host->listsReceived;
  host->RequestList();
  ASSERT_TRUE(test::PumpUntil([&] { frame(); host->Update(); }, [&] { return host->listsReceived > lists; }));
  EXPECT_EQ(Names(*host->lastList), (std::vector<std::string>{"Staying", "Leaving"}));

  // The host's game and its lobby connection go away together.
  leaving.reset();
  host.reset();
  ASSERT_TRUE(test::PumpUntil(frame, [&] { return proc.Count("Хост потерян!") > 0; }, 10000)) << proc.Output();
  // One probe round: one dead host costs its connect attempts (10 x 500 ms). Ask until it is gone.
  keeper.lastList.reset();
  int asked = keeper.listsReceived;
  // Keeps one request on its way at a time. With 3 lists received it asks and sets `asked` to 4,
  // then does nothing until the fourth arrives; if that one still has two hosts, it asks again.
  bool gone = test::PumpUntil(frame, [&] {
    if (keeper.listsReceived < asked) return false;  // the last request is still out
    if (keeper.lastList && keeper.lastList->size() == 1) return true;
    keeper.RequestList();
    asked = keeper.listsReceived + 1;
    return false;
  }, 30000);
  ASSERT_TRUE(gone) << proc.Output();
  EXPECT_EQ(Names(*keeper.lastList), (std::vector<std::string>{"Staying"}));
}

// Reset by a "reset" line or by SIGHUP: the listener is down for 5 s and comes back with the list.
class MasterServerProgramReset : public MasterServerProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(MasterServerProgramReset, ComesBackAfterFiveSecondsWithItsList) {
  Start();
  {
    LobbyTestClient& a = Connect();
    a.Register(MakeRoom("Kept", "127.0.0.1", 7001));
    ListSeenBy(a);
  }
  if (GetParam()) {
    ASSERT_TRUE(proc.Signal(SIGHUP));
  } else {
    ASSERT_TRUE(proc.WriteLine("reset"));
  }
  // The program prints "Offline" once while starting, so the second one belongs to the reset. The
  // count of start lines below works the same way.
  ASSERT_TRUE(PumpUntil([&] { return proc.Count("Offline") >= 2; })) << proc.Output();
  ASSERT_TRUE(PumpUntil([&] { return clients[0]->Disconnected(); })) << "a reset drops every lobby connection";
  // Measured from when the client noticed the drop, which is a little after the listener went
  // down. Asking for 4 s instead of the full 5 allows for that.
  auto offlineAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return proc.Count("Запуск сервера!") >= 2; }, 10000)) << proc.Output();
  EXPECT_GE(std::chrono::steady_clock::now() - offlineAt, std::chrono::seconds(4));
  // The program was started with port 0, so getting the same number again means it reuses the port
  // it was first given, where clients can find it.
  EXPECT_EQ(proc.Port(), port);  // back on the same port
  LobbyTestClient& b = Connect();
  // The connection that registered "Kept" is gone, yet the entry is still there: a reset, unlike
  // an ordinary disconnect, keeps the list.
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"Kept"}));
}

INSTANTIATE_TEST_SUITE_P(ByLineAndSignal, MasterServerProgramReset, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sighup" : "ResetLine"; });

TEST_F(MasterServerProgram, StopsCleanlyOnSigtermAndSigint) {
  for (int sig : {SIGTERM, SIGINT}) {
    // A process of its own for each signal, since the program ends with the first one.
    test::MasterServerProcess other;
    ASSERT_TRUE(other.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"}));
    ASSERT_TRUE(test::PumpUntil([&] { other.Read(); }, [&] { return other.Port() != 0; }));
    LobbyTestClient c;
    ASSERT_TRUE(c.Connect(static_cast<uint16_t>(other.Port())));
    ASSERT_TRUE(test::PumpUntil([&] { other.Read(); c.Update(); }, [&] { return c.IsConnected(); }));
    ASSERT_TRUE(other.Signal(sig));
    // Zero means the program handled the signal and returned; death by the signal itself, or still
    // running after 5 s, would give -1.
    EXPECT_EQ(other.WaitExit(5000), 0) << other.Output();
    EXPECT_NE(other.Output().find("Master server stopped"), std::string::npos);
    // The clients are told at once rather than left to time out.
    EXPECT_TRUE(test::PumpUntil([&] { c.Update(); }, [&] { return c.Disconnected(); }, 2000));
  }
}

TEST_F(MasterServerProgram, RejectsBadArgumentsWithAHint) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--port", "70000"}, "--port takes a number from 0 to 65535"},
      {{"--port"}, "--port needs a value"},
      {{"--bind", "localhost"}, "numeric IPv4"},
      {{"--frobnicate"}, "unknown argument"},
      {{"--config", "/nonexistent/master.json"}, "cannot open"},
  };
  for (const Case& c : cases) {
    test::MasterServerProcess p;
    std::vector<std::string> args{MASTER_SERVER_BIN};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Start puts its "--data-dir" pair in front of these, so in the second case "--port" is still
    // the last argument and really lacks its value.
    ASSERT_TRUE(p.Start(args));
    // Exit code 2 tells refused arguments from a normal stop, which gives 0, and from a program
    // that is still running, which gives -1.
    EXPECT_EQ(p.WaitExit(5000), 2) << c.says;
    EXPECT_NE(p.Output().find(c.says), std::string::npos) << p.Output();
  }
}

// 500 lobby connections are held; the 501st is refused as "server full" and the others carry on.
TEST_F(MasterServerProgram, HoldsFiveHundredConnectionsAndRefusesTheNext) {
  Start(R"({"maxConnectionsPerAddress": 0})");  // every client here comes from 127.0.0.1
  const int kHeld = NetworkMasterServer::LobbyConfig().maxConnections;
  for (int i = 0; i < kHeld; ++i) {
    clients.push_back(std::make_unique<LobbyTestClient>());
    ASSERT_TRUE(clients.back()->Connect(port));
    // After every fifty clients one frame runs, so the handshakes are worked off in portions
    // instead of piling up until the last client has started.
    if (i % 50 == 49) Frame();
  }
  auto connected = [&] {
    int n = 0;
    for (auto& c : clients) n += c->IsConnected();
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return connected() == kHeld; }, 30000)) << connected() << " of " << kHeld;

  // Added to `clients` so that Frame updates it too; it sits at index `kHeld`, just past the loops
  // below.
  LobbyTestClient& extra = *clients.emplace_back(std::make_unique<LobbyTestClient>());
  ASSERT_TRUE(extra.Connect(port));
  ASSERT_TRUE(PumpUntil([&] { return extra.Disconnected(); }, 10000));
  EXPECT_EQ(extra.Net().LastReason(), engine::net::DisconnectReason::ServerFull);

  clients[0]->Register(MakeRoom("Busy", "127.0.0.1", 7001));
  ListSeenBy(*clients[0]);
  for (int i = 0; i < kHeld; ++i) clients[i]->RequestList();
  ASSERT_TRUE(PumpUntil([&] {
    for (int i = 0; i < kHeld; ++i) {
      // Client 0 already received a list just above, so its count proves nothing about this round
      // and it is left out.
      if (clients[i]->listsReceived == 0 && i != 0) return false;
    }
    return true;
  }, 30000));
  // The refusal and the burst of requests must not have cost a held connection. The refused client
  // is in the vector as well but isn't connected, so it adds nothing to the count.
  EXPECT_EQ(connected(), kHeld);
  EXPECT_EQ(Names(*clients[kHeld - 1]->lastList), (std::vector<std::string>{"Busy"}));
  EXPECT_TRUE(proc.Running());
}

}  // namespace
}  // namespace game
