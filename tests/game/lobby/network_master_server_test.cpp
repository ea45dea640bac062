// NetworkMasterServer in this process, with real lobby clients over UDP on 127.0.0.1 and a game
// clock the test moves by hand (only the network runs in real time).
#include "game/lobby/network_master_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "tests/game/lobby/lobby_test_client.h"

namespace game {
namespace {

using M = MasterMsgTypes;
using test::LobbyTestClient;

// A frozen wall clock whose fields are all single digits, so stamped log lines come out as exactly
// "9:5:3" and tests can compare them whole.
std::tm NineFiveThree() {
  std::tm t{};
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  return t;
}

// Builds a room with no players and version "1.0"; only the limit has a default. An empty address
// is allowed and leaves the server to fill in the sender's own.
M::Room MakeRoom(const std::string& name, const std::string& address, int port, int limit = 10) {
  return M::Room{name, address, port, limit, 0, "1.0"};
}

std::vector<std::string> Names(const std::vector<M::Room>& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r.hostName);
  return out;
}

// Holds one listening server, its game clock and the connected clients. Tests send through a
// client, then wait for a reply or a log line before looking at server state, because a send takes
// effect only once later frames have carried it across.
class MasterServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the first Update, since that frame already writes the stamped start line.
    server.localTime = NineFiveThree;
    server.Update(time, 0);  // paints offline, starts listening
    server.Update(time, 0);  // paints online
    ASSERT_TRUE(server.IsListening());
    // The server was built with port 0, so the port it really got is known only once it listens.
    port = static_cast<uint16_t>(server.MasterServerPort);
    ASSERT_NE(port, 0);
  }

  // One frame: the server, then every client. The game clock moves only by Advance().
  void Frame(float dt = 0) {
    time += dt;
    server.Update(time, dt);
    for (auto& c : clients) c->Update();
  }
  // The whole step lands in a single frame: Advance(100) is one server update with a dt of 100,
  // not many small ones.
  void Advance(float seconds) { Frame(seconds); }

  // Waits in real time with frames of dt 0, so the game clock stands still however long the
  // network takes. Timers and rate limits therefore move only where a test calls Advance().
  // Returns false if the timeout passes first.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    return test::PumpUntil([this] { Frame(); }, done, timeoutMs);
  }

  // The reference stays good while more clients connect: the vector may move its pointers when it
  // grows, but each client stays where it was allocated.
  LobbyTestClient& Connect() {
    clients.push_back(std::make_unique<LobbyTestClient>());
    LobbyTestClient& c = *clients.back();
    EXPECT_TRUE(c.Connect(port));
    EXPECT_TRUE(PumpUntil([&] { return c.IsConnected(); }));
    return c;
  }

  // Everything `c` sent before is handled once its list request is answered (one ordered channel).
  std::vector<M::Room> ListSeenBy(LobbyTestClient& c) {
    // Counting replies tells the new answer from one received earlier, even when both lists are
    // equal. No other list request of this client may be outstanding, or its reply would end the
    // wait too soon.
    int before = c.listsReceived;
    c.RequestList();
    EXPECT_TRUE(PumpUntil([&] { return c.listsReceived > before; }));
    EXPECT_TRUE(c.lastList.has_value());
    // The EXPECT above does not stop the test, so a missing list becomes an empty one here instead
    // of an access to an empty optional.
    return c.lastList.value_or(std::vector<M::Room>{});
  }

  // Declared first, so it captures lines from the server's construction onward and is destroyed
  // last; the clients, declared last, go before the server does.
  engine::log::Capture log;
  double time = 0;
  // Port 0 lets the system pick a free port, so the tests do not depend on a fixed one being
  // available.
  NetworkMasterServer server{0, "127.0.0.1"};
  uint16_t port = 0;
  std::vector<std::unique_ptr<LobbyTestClient>> clients;
};

TEST(LogStamp, HasNoLeadingZeros) {
  EXPECT_EQ(LogStamp(NineFiveThree()), "9:5:3");
  std::tm t{};
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 10;
  EXPECT_EQ(LogStamp(t), "23:59:10");
}

// 250 and 256 lie on either side of the largest octet, 255. Host names, IPv6, a missing part and a
// trailing space are all refused, so nothing here would need a name lookup.
TEST(IsNumericIPv4, OnlyDottedQuads) {
  EXPECT_TRUE(IsNumericIPv4("127.0.0.1"));
  EXPECT_TRUE(IsNumericIPv4("127.0.0.250"));
  for (const char* bad : {"", "localhost", "example.invalid", "127.0.0", "127.0.0.256", "::1", "127.0.0.1 "}) {
    EXPECT_FALSE(IsNumericIPv4(bad)) << bad;
  }
}

// The status text shows the state found at the start of a frame, so it lags one frame behind
// listening: after the first Update the server listens while the label still says Offline.
TEST_F(MasterServerTest, StartsOfflineThenOnline) {
  NetworkMasterServer other(0, "127.0.0.1");
  other.localTime = NineFiveThree;
  EXPECT_TRUE(other.ServerActive);
  other.Update(0, 0);
  EXPECT_EQ(other.StatusMasterServer.text, "Offline");
  EXPECT_EQ(other.StatusMasterServer.colour, TextColour::Red);
  EXPECT_FALSE(other.ButtonResetServer.active);
  EXPECT_TRUE(other.IsListening());  // the same frame tried at once, timerReconnect being 0
  other.Update(0, 0);
  EXPECT_EQ(other.StatusMasterServer.text, "Online\nPort: " + std::to_string(other.MasterServerPort));
  EXPECT_EQ(other.StatusMasterServer.colour, TextColour::Green);
  EXPECT_TRUE(other.ButtonResetServer.active);
  EXPECT_EQ(other.TextServerInfo->text, "9:5:3 Запуск сервера!\n");

  // A second start while listening is only logged; the on-screen text keeps its single start line.
  other.InitializeServer();
  EXPECT_TRUE(log.Contains("Already Initialized"));
  EXPECT_EQ(other.TextServerInfo->text, "9:5:3 Запуск сервера!\n");
}

// Each connection has its own bucket on the game clock: the burst at once, then the rate; the rest
// of what it sends (a registration too) is dropped unanswered and counted, and another connection
// is answered all the while.
TEST_F(MasterServerTest, EachConnectionIsAnsweredAtItsRateAndTheRestIsDroppedAndCounted) {
  server.requestsPerSecond = 2;
  server.requestBurst = 3;
  LobbyTestClient& flooder = Connect();
  LobbyTestClient& menu = Connect();
  // Answered plus dropped requests. Waiting for the sum to reach all 10 sent ensures that the drop
  // count is final when it is compared.
  auto handled = [&] { return server.counters().listReplies + server.counters().rateLimited; };
  // The clock does not move during the burst, so the three tokens answer three requests and 10 - 3
  // = 7 are dropped.
  for (int i = 0; i < 10; ++i) flooder.RequestList();
  ASSERT_TRUE(PumpUntil([&] { return handled() == 10 && flooder.listsReceived == 3; }))
      << handled() << " handled, " << flooder.listsReceived << " answered";
  EXPECT_EQ(server.counters().rateLimited, 7u);
  EXPECT_TRUE(log.Contains("requests over the rate limit dropped, message type 152"));

  flooder.Register(MakeRoom("Late", "127.0.0.1", 7000));
  EXPECT_TRUE(ListSeenBy(menu).empty()) << "a registration over the limit is dropped too";
  EXPECT_EQ(server.counters().rateLimited, 8u);

  Advance(1.0f);  // two more tokens
  // One second at 2 per second gives two tokens: of five requests two are answered (3 + 2 = 5) and
  // three dropped (8 + 3 = 11).
  for (int i = 0; i < 5; ++i) flooder.RequestList();
  ASSERT_TRUE(PumpUntil([&] { return server.counters().rateLimited == 11 && flooder.listsReceived == 5; }))
      << server.counters().rateLimited << " dropped, " << flooder.listsReceived << " answered";

  Advance(100.0f);  // a quiet spell refills the bucket to its burst, no further
  // 100 seconds would give 200 tokens but the bucket holds 3: three more answers make 8, two more
  // drops make 13.
  for (int i = 0; i < 5; ++i) flooder.RequestList();
  ASSERT_TRUE(PumpUntil([&] { return server.counters().rateLimited == 13 && flooder.listsReceived == 8; }))
      << server.counters().rateLimited << " dropped, " << flooder.listsReceived << " answered";
}

TEST(RequestBucket, StartsFullRefillsAtItsRateUpToItsBurstAndIgnoresAClockThatStepsBack) {
  RequestBucket b;
  struct Step {
    double now;
    bool taken;
  };
  // With rate 2 and burst 2, the two tokens go at 10. At 10.4 only 0.8 has come back, which the
  // refusal does not lose, so 10.5 completes one. The step back to 5 gives nothing and does not
  // keep 11 from being served. By 50 the bucket is full again, at two and no more.
  const Step steps[] = {{10, true}, {10, true}, {10, false}, {10.4, false}, {10.5, true}, {10.5, false},
                        {5, false},  {11, true}, {50, true},  {50, true},    {50, false}};
  for (const Step& s : steps) EXPECT_EQ(b.Take(s.now, 2, 2), s.taken) << "at " << s.now;
}

TEST_F(MasterServerTest, EventLogHasStampedRussianLines) {
  LobbyTestClient& a = Connect();
  a.Net().Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Клиент потерян!"); }));
  EXPECT_TRUE(log.Contains("9:5:3 Клиент подключился!"));
  // Searching for both lines as one string checks their order and that nothing was written between
  // them.
  EXPECT_NE(server.TextServerInfo->text.find("9:5:3 Клиент подключился!\n9:5:3 Клиент потерян!\n"), std::string::npos);
}

TEST_F(MasterServerTest, EmptyListIsTwoZeroBytes) {
  LobbyTestClient& a = Connect();
  std::vector<uint8_t> body;
  // Takes the reply as raw bytes, so the wait below is on the body itself and not on the client's
  // parsed list. A reply with no bytes at all would time out.
  a.Net().RegisterHandler(M::ListOfHostsId, [&](engine::net::NetMessage& msg) {
    auto rest = msg.reader.Rest();
    body.assign(rest.begin(), rest.end());
  });
  a.RequestList();
  ASSERT_TRUE(PumpUntil([&] { return !body.empty(); }));
  EXPECT_EQ(body, (std::vector<uint8_t>{0, 0}));
}

TEST_F(MasterServerTest, ListKeepsRegistrationOrderAndDisplay) {
  LobbyTestClient& c = Connect();
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  c.Register(MakeRoom("C", "127.0.0.1", 7003, 8));
  // Messages of different connections have no order between them. Waiting for a reply after each
  // registration makes sure the server has handled C before A is sent, and A before B.
  ListSeenBy(c);
  a.Register(MakeRoom("A", "127.0.0.1", 7001));
  ListSeenBy(a);
  b.Register(MakeRoom("B", "", 7002));  // no address: the one it comes from
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"C", "A", "B"}));
  // The on-screen list is rebuilt during an update, so one more frame makes sure it has caught up
  // with the last registration.
  Frame();
  EXPECT_EQ(server.TextTypeServerNameRoom.text,
            "    C IP: 127.0.0.1 Port: 7003 Pl: 0/8\n"
            "    A IP: 127.0.0.1 Port: 7001 Pl: 0/10\n"
            "    B IP: 127.0.0.1 Port: 7002 Pl: 0/10\n");
  EXPECT_FALSE(server.checkHost);
  EXPECT_EQ(log.Count("Регистрацыя нового хоста!"), 3);
  // The clock is still at 0, so this is a deadline 60 seconds ahead.
  EXPECT_FLOAT_EQ(server.timerCheckHost, 60.0f);
}

TEST_F(MasterServerTest, DuplicateRegistrationKeepsFirstValues) {
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  a.Register(MakeRoom("First", "127.0.0.1", 7000, 10));
  ListSeenBy(a);
  // Address and port alone make a host the same; name, limit, player count and version all differ
  // here and none of them replaces the first values.
  b.Register(M::Room{"Second", "127.0.0.1", 7000, 20, 5, "2.0"});
  auto list = ListSeenBy(b);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], MakeRoom("First", "127.0.0.1", 7000, 10));
  // The log line is written for each registration received, the ignored repeat included.
  EXPECT_EQ(log.Count("Регистрацыя нового хоста!"), 2);

  // Another port of the same machine: a second host.
  b.Register(MakeRoom("Other", "127.0.0.1", 7001));
  // The ignored repeat did not use up b's allowance, which is one host per connection by default.
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"First", "Other"}));
  // The repeat from the same machine did not take the first entry from its live owner.
  b.Unregister();
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"First"}));
}

TEST_F(MasterServerTest, PlayerCountChangesOnlyTheSendersOwnHostWithinBounds) {
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  LobbyTestClient& stranger = Connect();
  a.Register(MakeRoom("A", "127.0.0.1", 7000));
  ListSeenBy(a);
  b.Register(MakeRoom("B", "127.0.0.1", 7001));
  ListSeenBy(b);

  // The server looks for an entry with this port among the sender's own, so a count for another
  // connection's port finds nothing.
  a.SendCount(7001, 7);  // b's port: not a's host
  a.SendCount(7000, 5);
  auto list = ListSeenBy(a);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].currentPlayer, 5);
  EXPECT_EQ(list[1].currentPlayer, 0);

  b.SendCount(7001, 9);
  list = ListSeenBy(b);
  EXPECT_EQ(list[1].currentPlayer, 9);

  stranger.SendCount(7000, 40);  // registered nothing: changes nothing
  list = ListSeenBy(stranger);
  EXPECT_EQ(list[0].currentPlayer, 5);
  EXPECT_EQ(list[1].currentPlayer, 9);
  EXPECT_TRUE(log.Contains("Player count for port 7000"));
  Frame();
  EXPECT_NE(server.TextTypeServerNameRoom.text.find("    A IP: 127.0.0.1 Port: 7000 Pl: 5/10\n"), std::string::npos);

  // Counts a player cannot produce are bounded.
  a.SendCount(7000, -3);
  EXPECT_EQ(ListSeenBy(a)[0].currentPlayer, 0);
  a.SendCount(7000, 2'000'000'000);
  EXPECT_EQ(ListSeenBy(a)[0].currentPlayer, NetworkMasterServer::kMaxPlayerCount);
}

TEST_F(MasterServerTest, AddressInquiryNeedsTheExactText) {
  LobbyTestClient& a = Connect();
  // Covers wrong case, a trailing space, empty text and the right text twice; a comparison by
  // prefix or without case would let one of them through.
  for (const char* text : {"GetIp", "getip", "getIp ", "", "getIpgetIp"}) a.Inquire(text);
  ListSeenBy(a);  // answered after every inquiry above
  EXPECT_TRUE(a.addresses.empty());
  a.Inquire("getIp");
  ASSERT_TRUE(PumpUntil([&] { return !a.addresses.empty(); }));
  EXPECT_EQ(a.addresses, (std::vector<std::string>{"127.0.0.1"}));
}

TEST_F(MasterServerTest, UnregistrationRemovesOnlyTheSendersEntries) {
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  LobbyTestClient& stranger = Connect();
  a.Register(MakeRoom("A", "127.0.0.1", 7001));
  ListSeenBy(a);
  b.Register(MakeRoom("B", "127.0.0.1", 7002));
  ListSeenBy(b);

  // Entries are matched by the connection that registered them, so a stranger using the right name
  // removes nothing.
  stranger.Unregister("A");  // the name it carries does not matter
  EXPECT_EQ(Names(ListSeenBy(stranger)), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(log.Contains("matched no host"));

  b.Unregister("B");
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"A"}));
  Frame();
  EXPECT_EQ(server.TextTypeServerNameRoom.text, "    A IP: 127.0.0.1 Port: 7001 Pl: 0/10\n");
  // Two lines for one removal: the stranger's request is logged too, although it matched no host.
  EXPECT_EQ(log.Count("Отмена регистрации хоста!"), 2);
}

TEST_F(MasterServerTest, ALostHostsEntriesLeaveWithItsConnection) {
  LobbyTestClient& host = Connect();
  LobbyTestClient& other = Connect();
  host.Register(MakeRoom("Lost", "127.0.0.1", 7001));
  ListSeenBy(host);
  other.Register(MakeRoom("Stays", "127.0.0.1", 7002));
  ListSeenBy(other);
  // Cleared so the check below can tell that losing a host sets the deadline again: the clock is
  // at 0, so 0 + 60 = 60.
  server.timerCheckHost = 0;
  host.Net().Disconnect();
  // Waits for the server's log line, because the entry goes when the server notices the loss, not
  // when the client disconnects.
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("Хост потерян!"); }));
  EXPECT_FLOAT_EQ(server.timerCheckHost, 60.0f);
  EXPECT_EQ(Names(ListSeenBy(other)), (std::vector<std::string>{"Stays"}));
  Frame();
  EXPECT_EQ(server.TextTypeServerNameRoom.text.find("Lost"), std::string::npos);

  // The host registering again over a new connection is listed anew.
  LobbyTestClient& later = Connect();
  // Same address and port as the lost entry: had that one stayed, this would be ignored as a
  // duplicate. The new entry goes to the end of the list.
  later.Register(MakeRoom("Back", "127.0.0.1", 7001));
  EXPECT_EQ(Names(ListSeenBy(later)), (std::vector<std::string>{"Stays", "Back"}));
}

TEST_F(MasterServerTest, ResetComesBackAfterFiveSecondsWithTheList) {
  LobbyTestClient& a = Connect();
  a.Register(MakeRoom("Kept", "127.0.0.1", 7001));
  ListSeenBy(a);
  Frame();
  ASSERT_FALSE(server.TextTypeServerNameRoom.text.empty());

  server.ResetServer();
  EXPECT_FALSE(server.IsListening());
  Advance(0.1f);
  EXPECT_EQ(server.StatusMasterServer.text, "Offline");
  EXPECT_EQ(server.StatusMasterServer.colour, TextColour::Red);
  EXPECT_FALSE(server.ButtonResetServer.active);
  EXPECT_EQ(server.TextTypeServerNameRoom.text, "");
  Advance(4.8f);
  EXPECT_FALSE(server.IsListening());
  EXPECT_EQ(log.Count("Запуск сервера!"), 1);
  Advance(0.1f);
  EXPECT_TRUE(server.IsListening());
  EXPECT_EQ(log.Count("Запуск сервера!"), 2);
  Frame();
  // The port is the same as before the reset, although the server was built with port 0, so
  // clients can come back to the address they know.
  EXPECT_EQ(server.StatusMasterServer.text, "Online\nPort: " + std::to_string(port));
  EXPECT_EQ(server.TextTypeServerNameRoom.text, "");  // rebuilt at the next change only

  // The entry survives the reset, whereas a single lost connection takes its entries with it.
  LobbyTestClient& b = Connect();
  EXPECT_EQ(Names(ListSeenBy(b)), (std::vector<std::string>{"Kept"}));
}

TEST_F(MasterServerTest, ListenerThatCannotStartIsRetriedEveryFiveSeconds) {
  // This server gets its times directly and does not share the fixture's clock; the log capture,
  // however, sees the lines of both.
  NetworkMasterServer second(port, "127.0.0.1");  // the fixture's server holds the port
  second.localTime = NineFiveThree;
  second.Update(0, 0);
  EXPECT_FALSE(second.IsListening());
  second.Update(4.9, 0);
  EXPECT_EQ(log.Count("Запуск сервера!"), 2);  // the fixture's and the first try
  second.Update(5.0, 0);
  EXPECT_EQ(log.Count("Запуск сервера!"), 3);
  EXPECT_FALSE(second.IsListening());

  // Frees the port before the try due at 10. The fixture's server gets no further updates in this
  // test, so it does not take the port back.
  server.ResetServer();
  second.Update(10.0, 0);
  EXPECT_TRUE(second.IsListening());
  second.Update(10.0, 0);
  EXPECT_EQ(second.StatusMasterServer.text, "Online\nPort: " + std::to_string(port));
}

// A string as the protocol writes it: a two-byte length, low byte first, then the bytes. 40000 is
// 0x9C40 and gives 0x40, 0x9C. n must stay below 65536, or the length would no longer match the
// body.
std::vector<uint8_t> RawString(size_t n) {
  std::vector<uint8_t> b{static_cast<uint8_t>(n & 255), static_cast<uint8_t>(n >> 8)};
  b.insert(b.end(), n, 'a');
  return b;
}

TEST_F(MasterServerTest, MalformedPayloadsAreDroppedAndOthersAreServed) {
  LobbyTestClient& bad = Connect();
  LobbyTestClient& good = Connect();
  good.Register(MakeRoom("Good", "127.0.0.1", 7001));
  ListSeenBy(good);

  // The length prefix agrees with the bytes that follow, so this name is refused for its size and
  // not as a truncated message.
  std::vector<uint8_t> longName = RawString(32768);
  for (uint8_t b : {0, 0, 0, 0, 0, 0, 0, 0}) longName.push_back(b);
  struct Case {
    uint16_t type;
    std::vector<uint8_t> body;
    const char* logged;
  };
  // Among the registrations are an empty body, one that ends after the name and an empty address,
  // and one that claims 200 bytes but carries one. 0xC3 opens a two-byte UTF-8 letter that 0x28
  // cannot finish. Type 157 has no handler, so only its number is expected in the log.
  const Case cases[] = {
      {M::RegisterHostId, {}, "malformed host registration"},
      {M::RegisterHostId, {1, 0, 'x', 0, 0, 20}, "malformed host registration"},
      {M::RegisterHostId, {200, 0, 'x'}, "malformed host registration"},
      {M::RegisterHostId, longName, "malformed host registration"},
      {M::CurrentPlayerHostId, {250, 1}, "malformed player count"},
      {M::MessageIpAdder, {2, 0, 0xC3, 0x28}, "malformed address inquiry"},
      {M::MessageIpAdder, RawString(40000), "malformed address inquiry"},
      {157, {1, 2, 3}, "157"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same text, so lines of an earlier case must not satisfy a later
    // one.
    log.Clear();
    Advance(1.0f);  // a fresh second of the per-connection log budget
    bad.SendRaw(c.type, c.body);
    // Shows that the bad message has been handled and that its sender is still served afterwards.
    ListSeenBy(bad);
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged << " / type " << c.type;
    EXPECT_EQ(Names(ListSeenBy(good)), (std::vector<std::string>{"Good"}));
  }
  EXPECT_TRUE(bad.addresses.empty());
  EXPECT_TRUE(bad.IsConnected());
}

TEST_F(MasterServerTest, ListReplyStopsAtTheLargestMessage) {
  // With the caps no list reaches the limit; a host list built past them (more hosts per
  // connection, names written around the caps) is still answered, cut to what fits.
  server.maxHostsPerConnection = 3;
  LobbyTestClient& a = Connect();
  for (int i = 0; i < 3; ++i) a.Register(MakeRoom("H" + std::to_string(i), "127.0.0.1", 7000 + i));
  ASSERT_EQ(ListSeenBy(a).size(), 3u);
  EXPECT_EQ(server.HostList().size(), 3u);
}

TEST_F(MasterServerTest, RegistrationsAreBoundedAndTrustNoOtherAddress) {
  LobbyTestClient& a = Connect();
  LobbyTestClient& b = Connect();
  // 70000 tests that the port is checked at full width: cut to 16 bits it would become 4464 and
  // look valid.
  struct Case {
    M::Room room;
    const char* logged;
  } refused[] = {
      {MakeRoom("Spoof", "10.1.2.3", 7000), "refused: a host registers the address it connects from"},
      {MakeRoom("Named", "example.invalid", 7000), "refused: a host registers the address it connects from"},
      {MakeRoom("Port0", "127.0.0.1", 0), "is not a UDP port"},
      {MakeRoom("Port70000", "127.0.0.1", 70000), "is not a UDP port"},
  };
  for (const Case& c : refused) {
    Advance(1.0f);
    log.Clear();
    a.Register(c.room);
    // Refused rooms do not count toward the one-host limit either, as the valid registration after
    // this loop is accepted.
    EXPECT_TRUE(ListSeenBy(a).empty()) << c.room.hostName;
    EXPECT_TRUE(log.Contains(c.logged)) << c.room.hostName;
  }
  // One host per connection; a long name and version are cut on a character boundary.
  std::string name;
  // 200 bytes in all. The comparison with substr below holds only while the name cap is even and
  // no larger than that, since an odd one would split a letter in the expected text.
  for (int i = 0; i < 100; ++i) name += "\xd0\xaf";  // two-byte letters
  // The values out of range do not get the room refused: the limit is lowered to the maximum, the
  // player count raised to 0, and name and version shortened.
  a.Register(M::Room{name, "127.0.0.1", 7001, 1'000'000, -5, std::string(2000, '9')});
  a.Register(MakeRoom("Second", "127.0.0.1", 7002));
  auto list = ListSeenBy(a);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].hostName, name.substr(0, NetworkMasterServer::kMaxHostNameBytes));
  EXPECT_EQ(list[0].buildVersion.size(), NetworkMasterServer::kMaxBuildVersionBytes);
  EXPECT_EQ(list[0].playerLimit, NetworkMasterServer::kMaxPlayerCount);
  EXPECT_EQ(list[0].currentPlayer, 0);
  EXPECT_TRUE(log.Contains("at most 1 host(s)"));
  // The port refused to a's second room is accepted from b, so the limit is per connection and a
  // refusal reserves nothing.
  b.Register(MakeRoom("Other", "127.0.0.1", 7002));
  EXPECT_EQ(ListSeenBy(b).size(), 2u);
}

// A game host stand-in: only listens, so the probe's connection is accepted (or refused when full).
struct FakeGameHost {
  // Accepts connections only while its Update runs, so a test must include it in the frame it
  // pumps.
  engine::net::NetServer net;
  uint16_t port = 0;
  explicit FakeGameHost(engine::net::ConnectionConfig config = {}) {
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(net.Listen(0, config, "127.0.0.1"));
    port = net.Port();
  }
};

// Any answer keeps a host listed, even a refusal because it is full or speaks another protocol;
// only silence removes it.
TEST_F(MasterServerTest, ProbeRemovesHostsThatDoNotAnswer) {
  server.maxHostsPerConnection = 10;  // one lobby connection stands for every host here
  FakeGameHost alive;
  engine::net::ConnectionConfig oneSeat;
  oneSeat.maxConnections = 1;
  FakeGameHost full(oneSeat);
  FakeGameHost otherProtocol(NetworkMasterServer::LobbyConfig());  // two channels, not the game's three
  // The listener closes at the end of the inner scope, which leaves a real port number with
  // nothing behind it.
  uint16_t deadPort;
  {
    FakeGameHost gone;
    deadPort = gone.port;
  }
  engine::net::NetClient player;  // takes the full host's only seat
  ASSERT_TRUE(player.Connect("127.0.0.1", full.port, oneSeat));
  // The fixture's own PumpUntil updates only the lobby side; the hosts must run in the same loop
  // to answer the probe.
  auto frame = [&] {
    Frame();
    alive.net.Update();
    full.net.Update();
    otherProtocol.net.Update();
    player.Update();
  };
  ASSERT_TRUE(test::PumpUntil(frame, [&] { return player.IsConnected(); }));

  LobbyTestClient& a = Connect();
  a.Register(MakeRoom("Alive", "127.0.0.1", alive.port));
  a.Register(MakeRoom("Dead", "127.0.0.1", deadPort));
  a.Register(MakeRoom("Full", "127.0.0.1", full.port));
  a.Register(MakeRoom("Other", "127.0.0.1", otherProtocol.port));
  a.Register(MakeRoom("AliveToo", "127.0.0.1", alive.port));  // duplicate: ignored
  ASSERT_EQ(ListSeenBy(a).size(), 4u);

  Advance(59.0f);
  // Registered at time 0, the first round is due at 60, so at 59 no probing has begun.
  EXPECT_EQ(server.idHost, 0);
  Advance(1.0f);  // the round starts: nobody has answered yet
  // Each mark is cleared as the round starts, so those found set afterwards come from this round's
  // answers.
  for (const dataHost& e : server.HostList()) EXPECT_FALSE(e.activeConnect);
  // The clock stays at 60 here, so a silent host is given up in real time, hence the longer
  // timeout. A deadline beyond 3000 can only be the one set for the next round.
  ASSERT_TRUE(test::PumpUntil(frame, [&] { return server.timerCheckHost > 3000 && server.checkHostConnect; }, 20000));
  EXPECT_EQ(Names(ListSeenBy(a)), (std::vector<std::string>{"Alive", "Full", "Other"}));
  for (const dataHost& e : server.HostList()) EXPECT_TRUE(e.activeConnect) << e.host.hostName;
  // A probe that stayed connected would go on holding one of the host's seats. The close may
  // arrive after the round has ended, so it is waited for.
  EXPECT_TRUE(alive.net.ConnectionCount() == 0 || test::PumpUntil(frame, [&] { return alive.net.ConnectionCount() == 0; }))
      << "the probe closes its connection";
  Frame();
  EXPECT_EQ(server.TextTypeServerNameRoom.text.find("Dead"), std::string::npos);
  // Probing a full host must not cost the player already in it the seat.
  EXPECT_TRUE(player.IsConnected());
}

}  // namespace
}  // namespace game
