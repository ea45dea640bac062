// A real dedicated server against clients that break the rules on purpose: floods of messages it
// does not take, more connections than one machine should hold, connections that never finish
// their handshake, and packets far larger than anything the game sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/lobby/master_server_process.h"
#include "tests/integration/game_session.h"
#include "tests/support/free_tcp_port.h"
#include "tests/support/http_scrape.h"
#include "tests/support/raw_enet_client.h"

namespace itest {
namespace {

using testsupport::RawEnetClient;

// A figure of /proc/PID/status in kB: "VmRSS:" (resident) or "VmSize:" (reserved address space).
long StatusKB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == field) {
      long kb = 0;
      in >> kb;
      return kb;
    }
    in.ignore(1 << 12, '\n');
  }
  return -1;
}

long ResidentKB(pid_t pid) { return StatusKB(pid, "VmRSS:"); }

// Connects until the server process answers (it needs a moment to start listening).
std::unique_ptr<RawEnetClient> ConnectWhenUp(int port, const std::string& from, double seconds = 15) {
  for (int i = 0; i < seconds * 2; ++i) {
    auto c = std::make_unique<RawEnetClient>(from);
    if (c->Connect(port, 3, 0x4F430001, 500)) return c;
  }
  return nullptr;
}

// One packet of many empty messages of consecutive types.
std::vector<uint8_t> EmptyMessages(uint16_t firstType, int count) {
  std::vector<uint8_t> p;
  for (int i = 0; i < count; ++i) {
    uint16_t t = static_cast<uint16_t>(firstType + i);
    p.insert(p.end(), {0, 0, static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8)});
  }
  return p;
}

TEST(HostileClient, ReconnectingFloodsOfUnknownTypesLeaveMemoryAndTheLogBounded) {
  GameSession s;
  pid_t server = s.StartServer(60);
  long afterWarmUp = 0;
  for (int round = 0; round < 30; ++round) {
    auto c = ConnectWhenUp(s.port(), "127.0.0.1");
    ASSERT_TRUE(c) << "round " << round;
    for (int k = 0; k < 8; ++k) c->SendPacket(0, EmptyMessages(static_cast<uint16_t>(1000 + k * 256), 256));
    c->SendPacket(0, {1, 2, 3});  // malformed: not whole messages
    c->Pump(30);
    c->Disconnect();
    if (round == 4) afterWarmUp = ResidentKB(server);
  }
  long end = ResidentKB(server);
  ASSERT_GT(afterWarmUp, 0);
  EXPECT_LT(end - afterWarmUp, 4 * 1024) << "resident memory grew from " << afterWarmUp << " to " << end << " KB";
  std::string log = s.Log(server);
  EXPECT_LT(log.size(), 200u * 1024) << "the server's log kept growing with the flood";
  EXPECT_NE(log.find("dropped "), std::string::npos) << "repeated drops are summarised";
}

TEST(HostileClient, OneAddressHoldsAtMostItsShareOfConnectionsWhileAnotherGetsIn) {
  GameSession s;
  s.StartServer(30);
  std::vector<std::unique_ptr<RawEnetClient>> held;
  held.push_back(ConnectWhenUp(s.port(), "127.0.0.1"));
  ASSERT_TRUE(held.back());
  for (int i = 1; i < 4; ++i) {
    held.push_back(std::make_unique<RawEnetClient>("127.0.0.1"));
    ASSERT_TRUE(held.back()->Connect(s.port())) << "connection " << i + 1 << " of the address's four";
  }
  RawEnetClient fifth("127.0.0.1");
  EXPECT_FALSE(fifth.Connect(s.port()));
  EXPECT_EQ(fifth.DisconnectData(), 5u) << "refused: too many connections from this address";
  RawEnetClient other("127.0.0.2");
  EXPECT_TRUE(other.Connect(s.port())) << "another address still gets in";
}

// The master server's lobby, with its default of eight connections per address: the ninth from
// one address is refused while another address still gets in, and a slot freed is taken again.
TEST(HostileClient, OneAddressHoldsAtMostItsShareOfLobbyConnections) {
  game::test::MasterServerProcess master;
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"}));
  for (int i = 0; i < 200 && master.Port() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    master.Read();
  }
  ASSERT_NE(master.Port(), 0) << master.Output();
  constexpr size_t kLobbyChannels = 2;
  constexpr int kPerAddress = 8;
  std::vector<std::unique_ptr<RawEnetClient>> held;
  for (int i = 0; i < kPerAddress; ++i) {
    held.push_back(std::make_unique<RawEnetClient>("127.0.0.1"));
    ASSERT_TRUE(held.back()->Connect(master.Port(), kLobbyChannels)) << "connection " << i + 1;
  }
  RawEnetClient over("127.0.0.1");
  EXPECT_FALSE(over.Connect(master.Port(), kLobbyChannels));
  EXPECT_EQ(over.DisconnectData(), 5u) << "refused: too many connections from this address";
  RawEnetClient other("127.0.0.2");
  EXPECT_TRUE(other.Connect(master.Port(), kLobbyChannels)) << "another address still gets in";

  held.front()->Disconnect();
  held.erase(held.begin());
  bool again = false;
  for (int i = 0; i < 20 && !again; ++i) {
    for (auto& c : held) c->Pump(10);
    RawEnetClient retry("127.0.0.1");
    again = retry.Connect(master.Port(), kLobbyChannels, 0x4F430001, 1000);
  }
  EXPECT_TRUE(again) << "a slot given back is free again\n" << master.Output();
  master.Read();
  EXPECT_NE(master.Output().find("already"), std::string::npos) << "the refusal is logged";
}

// The master answers one lobby connection at most its rate (by default 50 messages a second, 50 at
// once): a client that floods list requests gets its burst and its rate's worth of replies, the
// rest is dropped unanswered and counted, and a menu on another connection is answered all along.
TEST(HostileClient, ALobbyConnectionFloodingRequestsGetsItsShareWhileAMenuIsAnswered) {
  constexpr uint16_t kListRequest = 152, kListReply = 162;
  constexpr double kRate = 50, kBurst = 50;
  constexpr size_t kLobbyChannels = 2;
  game::test::MasterServerProcess master;
  const int metricsPort = testsupport::FreeTcpPort();
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1", "--metrics-port",
                            std::to_string(metricsPort)}));
  for (int i = 0; i < 400 && master.Port() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    master.Read();
  }
  ASSERT_NE(master.Port(), 0) << master.Output();
  RawEnetClient flooder("127.0.0.2"), menu("127.0.0.3");
  ASSERT_TRUE(flooder.Connect(master.Port(), kLobbyChannels, 0x4F430001, 15000));
  ASSERT_TRUE(menu.Connect(master.Port(), kLobbyChannels, 0x4F430001, 15000));

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point floodEnds = start + std::chrono::seconds(3);
  const Clock::time_point drainEnds = floodEnds + std::chrono::seconds(1);
  int floodSent = 0, menuAsked = 0;
  Clock::time_point askedAt = start - std::chrono::seconds(1);
  bool waiting = false;
  double worstMenuMs = 0;
  while (Clock::now() < drainEnds || waiting) {
    Clock::time_point now = Clock::now();
    if (now < floodEnds) {
      for (int i = 0; i < 50; ++i) flooder.SendMessage(0, kListRequest, {});  // any body is a request
      floodSent += 50;
    }
    if (!waiting && now - askedAt >= std::chrono::milliseconds(200) && now < floodEnds) {
      menu.SendMessage(0, kListRequest, {});
      ++menuAsked;
      askedAt = now;
      waiting = true;
    }
    flooder.Pump(2);
    menu.Pump(2);
    if (waiting && menu.MessagesOfType(kListReply) == menuAsked) {
      waiting = false;
      worstMenuMs = std::max(worstMenuMs, std::chrono::duration<double, std::milli>(Clock::now() - askedAt).count());
    }
    ASSERT_LT(Clock::now() - askedAt, std::chrono::seconds(10)) << "the menu's request " << menuAsked
                                                               << " went unanswered\n" << master.Output();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int floodAnswered = flooder.MessagesOfType(kListReply);
  EXPECT_GE(floodAnswered, kBurst) << "the burst is answered";
  EXPECT_LE(floodAnswered, kBurst + kRate * seconds + 1) << floodSent << " sent in " << seconds << " s";
  EXPECT_GE(menuAsked, 10);
  EXPECT_EQ(menu.MessagesOfType(kListReply), menuAsked) << "the menu is answered every time";
  EXPECT_LT(worstMenuMs, 2000) << "and promptly";

  // The drops are counted on the metrics page and told in a summary line, not one line each.
  double counted = 0;
  for (int i = 0; i < 100 && counted == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto value = testsupport::MetricValue(testsupport::HttpGet(metricsPort, "/metrics").body,
                                          "opencity_master_rate_limited_messages_total");
    counted = value.value_or(0);
  }
  EXPECT_GT(counted, floodSent / 2) << floodSent << " sent, " << floodAnswered << " answered";
  EXPECT_LE(counted, floodSent - floodAnswered);
  flooder.Disconnect();
  menu.Pump(500);
  master.Read();
  EXPECT_NE(master.Output().find("over its rate limit"), std::string::npos) << master.Output();
  EXPECT_LT(master.Count("over its rate limit"), 20) << "one summary line a second, not one per request";
}

TEST(HostileClient, SilentConnectionsAreClosedAndARealPlayerTakesTheSlot) {
  GameSession s;
  s.StartServer(40, {}, "--max-players 3");
  std::vector<std::unique_ptr<RawEnetClient>> silent;
  silent.push_back(ConnectWhenUp(s.port(), "127.0.0.3"));
  ASSERT_TRUE(silent.back());
  for (const char* from : {"127.0.0.4", "127.0.0.5"}) {
    silent.push_back(std::make_unique<RawEnetClient>(from));
    ASSERT_TRUE(silent.back()->Connect(s.port()));
  }
  RawEnetClient late("127.0.0.6");
  EXPECT_FALSE(late.Connect(s.port()));
  EXPECT_EQ(late.DisconnectData(), 1u) << "the silent three fill the server for now";

  auto allClosed = [&] {
    for (auto& c : silent) {
      if (!c->closed()) return false;
    }
    return true;
  };
  for (int i = 0; i < 1500 && !allClosed(); ++i) {
    for (auto& c : silent) c->Pump(5);
  }
  for (auto& c : silent) {
    ASSERT_TRUE(c->closed()) << "a silent connection stayed open";
    EXPECT_EQ(c->DisconnectData(), 6u) << "closed for want of a handshake";
  }
  pid_t red = s.StartClient("Red", {s.DumpStep(4, "red-in")}, 5);
  ASSERT_TRUE(s.Wait(red, 30));
  json d = s.Dump("red-in");
  ASSERT_FALSE(d.is_null());
  EXPECT_EQ(d["scene"], "Map");
  EXPECT_FALSE(PlayerIn(d, "Red").is_null());
}

TEST(HostileClient, HugePacketsAreRefusedWithoutTheServerHoldingThem) {
  GameSession s;
  pid_t server = s.StartServer(40);
  auto probe = ConnectWhenUp(s.port(), "127.0.0.7");
  ASSERT_TRUE(probe);
  // The buffer for a whole packet is reserved when its first fragment arrives, so the address
  // space shows what the server agreed to hold long before the bytes arrive.
  long before = StatusKB(server, "VmSize:");
  std::vector<std::unique_ptr<RawEnetClient>> senders;
  const std::vector<uint8_t> huge(30u * 1024 * 1024, 0x41);
  for (const char* from : {"127.0.0.8", "127.0.0.9", "127.0.0.10", "127.0.0.11", "127.0.0.12"}) {
    senders.push_back(std::make_unique<RawEnetClient>(from));
    ASSERT_TRUE(senders.back()->Connect(s.port()));
    senders.back()->SendPacket(0, huge);
  }
  for (int i = 0; i < 20; ++i) {
    for (auto& c : senders) c->Pump(10);
    probe->Pump(10);
  }
  long after = StatusKB(server, "VmSize:");
  EXPECT_LT(after - before, 24 * 1024) << "the server took " << (after - before) / 1024 << " MB for the packets";
  RawEnetClient again("127.0.0.13");
  EXPECT_TRUE(again.Connect(s.port())) << "the server still answers";
}

}  // namespace
}  // namespace itest
