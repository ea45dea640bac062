#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/enet_transport.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "tests/engine/net/net_test_util.h"

using namespace engine::net;
using nettest::GameConfig;
using nettest::PumpUntil;

namespace {

// Log of connection events in order of arrival. Watch's handlers hold a reference to it, so it has
// to be alive whenever the watched peer is updated.
struct Events {
  std::vector<std::pair<uint16_t, int>> seen;  // type, connection id
  int Count(uint16_t type) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& e : seen) n += e.first == type;
    return n;
  }
};

void Watch(NetServer& s, Events& ev) {
  // One handler body serves all three types, because the message itself carries the type and the
  // connection id that get logged.
  for (uint16_t t : {msg::Connected, msg::Disconnected, msg::Error})
    s.RegisterHandler(t, [&ev](NetMessage& m) { ev.seen.push_back({m.type, m.connectionId}); });
}
void Watch(NetClient& c, Events& ev) {
  for (uint16_t t : {msg::Connected, msg::Disconnected, msg::Error})
    c.RegisterHandler(t, [&ev](NetMessage& m) { ev.seen.push_back({m.type, m.connectionId}); });
}

// A fresh server for each test with room for two connections; the refusal test depends on that
// number.
struct Loopback : ::testing::Test {
  NetServer server;
  Events serverEvents;
  void SetUp() override {
    engine::log::SetQuiet(true);
    // Port 0 lets the system pick a free port, so test runs do not collide; clients then ask
    // Port() for the real one.
    ASSERT_TRUE(server.Listen(0, GameConfig(2), "127.0.0.1"));
    ASSERT_NE(server.Port(), 0);
    // Watching starts before any client exists, so the log holds each connection event from the
    // first.
    Watch(server, serverEvents);
  }
  void TearDown() override { engine::log::SetQuiet(false); }
  // Returns as soon as the client counts itself connected. The server's own Connected event is not
  // waited for, so a test that needs it has to go on pumping the server.
  bool Join(NetClient& c) {
    if (!c.Connect("127.0.0.1", server.Port(), GameConfig())) return false;
    return PumpUntil([&] { server.Update(); c.Update(); }, [&] { return c.IsConnected(); });
  }
};

TEST_F(Loopback, ConnectSendAndReplyCarryTheBodyAndConnectionId) {
  NetClient client;
  Events clientEvents;
  Watch(client, clientEvents);
  ASSERT_TRUE(Join(client));
  EXPECT_EQ(clientEvents.Count(msg::Connected), 1);
  ASSERT_TRUE(PumpUntil([&] { server.Update(); }, [&] { return serverEvents.Count(msg::Connected) == 1; }));
  // Only one client has joined this server, so the first logged event is its Connected.
  int id = serverEvents.seen[0].second;
  EXPECT_GE(id, 1);
  EXPECT_EQ(client.ConnectionId(), id);
  EXPECT_EQ(server.Address(id), "127.0.0.1");
  EXPECT_GT(server.Port(id), 0);

  std::string got;
  int from = -1;
  // The handler answers from inside server.Update(), using the id the message came with, so a
  // wrong id would leave the client without its reply.
  server.RegisterHandler(200, [&](NetMessage& m) {
    got = m.reader.ReadString();
    from = m.connectionId;
    NetWriter reply;
    reply.WritePackedInt32(-100);
    server.Send(m.connectionId, 201, reply);
  });
  // Zero stands for "no reply yet" in the wait below, so the value sent back must differ from
  // zero; a negative one also checks that the packed form keeps the sign.
  int replied = 0;
  client.RegisterHandler(201, [&](NetMessage& m) { replied = m.reader.ReadPackedInt32(); });
  NetWriter w;
  // Six letters but twelve bytes in UTF-8, so a length counted in characters would cut the text
  // short.
  w.WriteString("привет");
  ASSERT_TRUE(client.Send(200, w));
  ASSERT_TRUE(PumpUntil([&] { server.Update(); client.Update(); }, [&] { return replied != 0; }));
  EXPECT_EQ(got, "привет");
  EXPECT_EQ(from, id);
  EXPECT_EQ(replied, -100);
  EXPECT_GE(client.RoundTripMs(), 0.0f);
}

TEST_F(Loopback, ManySmallMessagesArriveInOrderOnTheReliableChannel) {
  NetClient client;
  ASSERT_TRUE(Join(client));
  std::vector<uint32_t> got;
  server.RegisterHandler(200, [&](NetMessage& m) { got.push_back(m.reader.ReadPackedUInt32()); });
  // Neither peer is updated inside this loop, so Send has to accept all 3000 messages before the
  // pumping starts.
  for (uint32_t i = 0; i < 3000; ++i) {
    NetWriter w;
    w.WritePackedUInt32(i);
    ASSERT_TRUE(client.Send(200, w, 0));
  }
  // The test is for equality: a duplicate that takes the count past 3000 within one step makes the
  // wait run out and fail.
  ASSERT_TRUE(PumpUntil([&] { server.Update(); client.Update(); }, [&] { return got.size() == 3000; }));
  for (uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(got[i], i);
}

TEST_F(Loopback, ConnectionBeyondTheLimitIsRefusedAndTheRefusedPeerLearnsIt) {
  NetClient a, b, c;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b));
  Events cEvents;
  Watch(c, cEvents);
  // Connect only starts the attempt, so it succeeds even though the server is full; the refusal
  // comes later as an event. Join would not do here, since it waits for a connection that never
  // comes.
  ASSERT_TRUE(c.Connect("127.0.0.1", server.Port(), GameConfig()));
  // The two accepted clients are pumped as well, so that they are not dropped for silence while
  // the third is being refused.
  ASSERT_TRUE(PumpUntil([&] { server.Update(); a.Update(); b.Update(); c.Update(); },
                        [&] { return cEvents.Count(msg::Disconnected) == 1; }));
  EXPECT_EQ(cEvents.Count(msg::Connected), 0);
  EXPECT_EQ(c.LastReason(), DisconnectReason::ServerFull);
  EXPECT_EQ(server.ConnectionCount(), 2);
  EXPECT_EQ(serverEvents.Count(msg::Connected), 2);
  EXPECT_TRUE(a.IsConnected());
  EXPECT_TRUE(b.IsConnected());
}

TEST_F(Loopback, ClosingEitherEndDeliversDisconnectedOnTheOther) {
  NetClient a, b;
  Events aEvents;
  Watch(a, aEvents);
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b));
  // Both must be counted before one leaves; otherwise the wait for a count of 1 below could be met
  // by a client the server has not seen yet.
  ASSERT_TRUE(PumpUntil([&] { server.Update(); }, [&] { return server.ConnectionCount() == 2; }));
  int aId = a.ConnectionId();
  // From here on b is not updated again, so the server's count has to fall without further help
  // from it.
  b.Disconnect();
  ASSERT_TRUE(PumpUntil([&] { server.Update(); a.Update(); }, [&] { return server.ConnectionCount() == 1; }));
  EXPECT_EQ(serverEvents.Count(msg::Disconnected), 1);
  server.Disconnect(aId);
  ASSERT_TRUE(PumpUntil([&] { server.Update(); a.Update(); }, [&] { return aEvents.Count(msg::Disconnected) == 1; }));
  EXPECT_FALSE(a.IsConnected());
  ASSERT_TRUE(PumpUntil([&] { server.Update(); }, [&] { return server.ConnectionCount() == 0; }));
}

TEST_F(Loopback, MalformedPacketsAndUnknownTypesAreDroppedAndTheConnectionLives) {
  // The bare transport sends bytes exactly as given, without the framing a NetClient would add.
  detail::EnetTransport raw;
  ConnectionConfig cfg = GameConfig();
  ASSERT_TRUE(raw.OpenClient(cfg));
  int peer = raw.Connect("127.0.0.1", server.Port(), detail::kConnectData);
  ASSERT_GE(peer, 0);
  bool accepted = false;
  detail::EnetTransport::Handlers h;
  // The first packet from the server serves as the sign that it has taken the connection.
  h.received = [&](uint32_t, int, std::span<const uint8_t>) { accepted = true; };
  ASSERT_TRUE(PumpUntil([&] { server.Update(); raw.Service(h); }, [&] { return accepted; }));

  int good = 0;
  server.RegisterHandler(200, [&](NetMessage&) { ++good; });
  // Capturing starts before the bad packets are sent, so the log lines they cause are recorded.
  engine::log::Capture cap;
  // Compared with the well-formed packet below, this one announces nine bytes of body and carries
  // one.
  const uint8_t truncated[] = {9, 0, 200, 0, 1};
  const uint8_t forgedEvent[] = {0, 0, 33, 0};
  // The type is stored low byte first: 0x39, 0x30 is 0x3039, or 12345, the number expected in the
  // log.
  const uint8_t unknown[] = {0, 0, 0x39, 0x30};
  const uint8_t fine[] = {0, 0, 200, 0};
  raw.SendPacket(static_cast<uint32_t>(peer), 0, truncated);
  raw.SendPacket(static_cast<uint32_t>(peer), 0, forgedEvent);
  raw.SendPacket(static_cast<uint32_t>(peer), 0, unknown);
  // The good packet goes last on the same ordered channel, so once it is handled the three before
  // it have been dealt with too.
  raw.SendPacket(static_cast<uint32_t>(peer), 0, fine);
  ASSERT_TRUE(PumpUntil([&] { server.Update(); raw.Service(h); }, [&] { return good == 1; }));
  EXPECT_EQ(serverEvents.Count(msg::Disconnected), 0);
  EXPECT_TRUE(cap.Contains("malformed packet"));
  EXPECT_TRUE(cap.Contains("no handler for message type 12345"));
}

TEST_F(Loopback, WrongConnectDataIsRefusedAsAProtocolMismatch) {
  detail::EnetTransport raw;
  ASSERT_TRUE(raw.OpenClient(GameConfig()));
  // The connect value differs from kConnectData. The call still returns a peer, because the server
  // judges the value only when the request reaches it.
  ASSERT_GE(raw.Connect("127.0.0.1", server.Port(), 12345), 0);
  uint32_t reason = 0;
  bool gone = false;
  detail::EnetTransport::Handlers h;
  // The server's reason travels as the data of the disconnect, so even a bare transport can read
  // it.
  h.disconnected = [&](uint32_t, uint32_t data) { gone = true; reason = data; };
  ASSERT_TRUE(PumpUntil([&] { server.Update(); raw.Service(h); }, [&] { return gone; }));
  EXPECT_EQ(reason, static_cast<uint32_t>(DisconnectReason::BadProtocol));
  EXPECT_EQ(serverEvents.Count(msg::Connected), 0);
}

TEST_F(Loopback, FullLossOnTheUnreliableChannelNeverTouchesTheReliableOne) {
  NetClient client;
  ASSERT_TRUE(Join(client));
  LinkConditions drop;
  drop.lossRate = 1.0f;
  // Set only after joining, and on the client alone, so it applies to what the client sends from
  // here on.
  client.SetLinkConditions(drop);
  int reliable = 0, unreliable = 0;
  // The conditional picks one of the two counters and the increment applies to that one.
  server.RegisterHandler(200, [&](NetMessage& m) { (m.channel == 0 ? reliable : unreliable)++; });
  NetWriter empty;
  for (int i = 0; i < 20; ++i) {
    client.Send(200, empty, 1);
    client.Send(200, empty, 0);
    client.Update();
  }
  ASSERT_TRUE(PumpUntil([&] { server.Update(); client.Update(); }, [&] { return reliable == 20; }));
  // Reliable messages may overtake unreliable ones, so a little more pumping gives a stray one
  // time to show up before the count is checked.
  nettest::PumpFor([&] { server.Update(); client.Update(); }, 50);
  EXPECT_EQ(unreliable, 0);
}

TEST_F(Loopback, DelayedUnreliablePacketsWaitForTheirTime) {
  NetClient client;
  ASSERT_TRUE(Join(client));
  double now = 0;
  LinkConditions slow;
  slow.delayMs = 100.0f;
  // The link takes its time from this variable, so real time spent pumping does not bring the held
  // packet any closer to release.
  client.SetLinkConditions(slow, [&] { return now; });
  int unreliable = 0, reliable = 0;
  server.RegisterHandler(200, [&](NetMessage& m) { (m.channel == 1 ? unreliable : reliable)++; });
  // The unreliable message is sent first and due at 0 + 100 ms; the reliable one sent after it is
  // not held.
  client.Send(200, NetWriter(), 1);
  client.Send(200, NetWriter(), 0);
  ASSERT_TRUE(PumpUntil([&] { server.Update(); client.Update(); }, [&] { return reliable == 1; }));
  nettest::PumpFor([&] { server.Update(); client.Update(); }, 30);
  EXPECT_EQ(unreliable, 0);  // held: the link's clock has not moved
  // Exactly the due time, so a packet must be released when the clock reaches it, not only once it
  // has passed.
  now = 100;
  ASSERT_TRUE(PumpUntil([&] { server.Update(); client.Update(); }, [&] { return unreliable == 1; }));
}

// A client reads about one datagram a frame: its acknowledgement waits for the client's own
// send of that frame and leaves in the same datagram; a frame that sends nothing keeps it for one
// more frame at most.
TEST_F(Loopback, AClientsAcknowledgementsLeaveWithItsOwnSendOrOneFlushLater) {
  NetClient client;
  ASSERT_TRUE(Join(client));
  int id = client.ConnectionId();
  int heard = 0, told = 0;
  server.RegisterHandler(200, [&](NetMessage&) { ++heard; });
  client.RegisterHandler(201, [&](NetMessage&) { ++told; });
  nettest::PumpFor([&] { server.Update(); client.Update(); }, 100);  // the handshake settles
  // The server's reliable message reaches the client's socket; nothing else is on the way.
  auto tell = [&] {
    // Flushed at once and given 5 ms to arrive, so that a single client.Receive() afterwards finds
    // it.
    server.Send(id, 201, NetWriter(), 0);
    server.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  int extra = 0;  // ENet's own pings may add a datagram now and then
  for (int round = 0; round < 8; ++round) {
    tell();
    const uint64_t before = server.WireDatagramsReceived();
    client.Receive();
    ASSERT_EQ(told, round + 1);
    client.Send(200, NetWriter(), 0);
    client.Flush();
    ASSERT_TRUE(PumpUntil([&] { server.Receive(); }, [&] { return heard == round + 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A second read after a pause picks up an acknowledgement that travelled in a datagram of its
    // own.
    server.Receive();
    // One datagram per round is expected, so only the surplus is added. Separate acknowledgements
    // would give about 8 over the eight rounds, well above the 1 allowed.
    extra += static_cast<int>(server.WireDatagramsReceived() - before) - 1;
  }
  EXPECT_LE(extra, 1);

  for (int round = 0; round < 4; ++round) {
    tell();
    client.Receive();
    // Taken after the client has read but before it flushes, so that the first flush can be shown
    // to add nothing.
    const uint64_t before = server.WireDatagramsReceived();
    client.Flush();  // nothing of its own: the acknowledgement waits
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Receive();
    const uint64_t kept = server.WireDatagramsReceived() - before;
    client.Flush();  // and leaves one flush later at the latest
    ASSERT_TRUE(PumpUntil([&] { server.Receive(); }, [&] { return server.WireDatagramsReceived() > before; }));
    EXPECT_EQ(kept, 0u) << "round " << round;
  }
}

// A server that serves many peers: what they send is acknowledged with the server's own flush,
// and with a send period of 2 each peer hears from it every second flush, all of it in order.
struct ManyPeers : ::testing::Test {
  static constexpr int kPeers = 4;
  NetServer server;
  NetClient clients[kPeers];
  std::vector<uint32_t> got[kPeers];
  void SetUp() override {
    engine::log::SetQuiet(true);
    ConnectionConfig c = GameConfig(kPeers);
    // Only the server gets the send period; the clients connect with the plain configuration and
    // send on each flush.
    c.peerSendPeriod = 2;
    ASSERT_TRUE(server.Listen(0, c, "127.0.0.1"));
    for (int i = 0; i < kPeers; ++i) {
      ASSERT_TRUE(clients[i].Connect("127.0.0.1", server.Port(), GameConfig()));
      clients[i].RegisterHandler(201, [this, i](NetMessage& m) { got[i].push_back(m.reader.ReadPackedUInt32()); });
    }
    // Both sides are checked, because a client can count itself connected before the server has
    // counted it.
    ASSERT_TRUE(PumpUntil([&] { PumpAll(); }, [&] {
      for (auto& c : clients)
        if (!c.IsConnected()) return false;
      return server.ConnectionCount() == kPeers;
    }));
  }
  void TearDown() override { engine::log::SetQuiet(false); }
  void PumpAll() {
    server.Update();
    for (auto& c : clients) c.Update();
  }
};

TEST_F(ManyPeers, ReceivingSendsAtMostTheLastDatagramsAcknowledgementsAndFlushSendsTheRest) {
  int heard = 0;
  server.RegisterHandler(200, [&](NetMessage&) { ++heard; });
  // Let the handshake's own traffic settle first.
  nettest::PumpFor([&] { PumpAll(); }, 100);
  for (int round = 0; round < 5; ++round) {
    for (auto& c : clients) {
      c.Send(200, NetWriter(), 0);  // reliable: each asks for an acknowledgement
      c.Flush();
    }
    // The step is empty on purpose: reading here would already take in messages and spoil the
    // counts that follow.
    ASSERT_TRUE(PumpUntil([] {}, [&] { return server.HasPendingInput(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the other peers' datagrams too
    const uint64_t before = server.WireDatagramsSent();
    const int heardBefore = heard;
    server.Receive();
    EXPECT_LE(server.WireDatagramsSent() - before, 1u) << "round " << round;
    // All four messages have to come out of one Receive call, not one per call.
    EXPECT_EQ(heard - heardBefore, kPeers) << "round " << round;
    server.Flush();
    server.Flush();  // both halves of the peers
    // Counted from before Receive, so an acknowledgement that left early is included. One datagram
    // for each of the 4 peers is usual and 3 are enough to pass.
    EXPECT_GE(server.WireDatagramsSent() - before, static_cast<uint64_t>(kPeers - 1)) << "round " << round;
  }
}

TEST_F(ManyPeers, WithASendPeriodOfTwoEachPeerHearsEverySecondFlushInOrder) {
  nettest::PumpFor([&] { PumpAll(); }, 100);
  constexpr uint32_t kFrames = 40;
  const uint64_t before = server.WireDatagramsSent();
  // Each frame queues one message per peer, but a peer is served on every other flush, so its
  // datagram carries the messages of two frames.
  for (uint32_t frame = 0; frame < kFrames; ++frame) {
    server.Receive();
    for (int id : server.Connections()) {
      NetWriter w;
      w.WritePackedUInt32(frame);
      server.Send(id, 201, w, 0);
    }
    server.Flush();
    // The clients read and acknowledge in each frame, so the server has no cause to send anything
    // again and inflate the count.
    for (auto& c : clients) c.Update();
  }
  // One datagram per flush, to half of the peers: a quarter of one per peer per flush.
  const uint64_t sent = server.WireDatagramsSent() - before;
  // 40 flushes to 2 of the 4 peers make 40 * 4 / 2 = 80 datagrams, and up to 84 pass. Sending to
  // every peer on each flush would make 160.
  EXPECT_GE(sent, kFrames * kPeers / 2);
  EXPECT_LE(sent, kFrames * kPeers / 2 + 4);
  // The last frame's message is still queued for the peers that the final flush did not serve, so
  // pumping goes on until all have 40.
  ASSERT_TRUE(PumpUntil([&] { PumpAll(); }, [&] {
    for (auto& g : got)
      if (g.size() < kFrames) return false;
    return true;
  }));
  for (auto& g : got) {
    ASSERT_EQ(g.size(), kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) EXPECT_EQ(g[i], i);
  }
}

// A burst served at once (the lobby's way): each request's acknowledgement leaves in the first
// datagram of its reply, so a reply of three fragments costs three datagrams, not four.
TEST(BurstService, ARequestsAcknowledgementRidesWithItsFragmentedReply) {
  engine::log::SetQuiet(true);
  constexpr int kPeers = 8;
  NetServer server;
  ASSERT_TRUE(server.Listen(0, GameConfig(kPeers), "127.0.0.1"));
  NetWriter reply;
  // With a packet size of 1470, two fragments hold at most 2940 bytes, so 3500 need a third. The
  // varied bytes let the final comparison notice a wrongly joined reply.
  for (int i = 0; i < 3500; ++i) reply.WriteByte(static_cast<uint8_t>(i * 7));
  server.RegisterHandler(200, [&](NetMessage& m) { server.Send(m.connectionId, 201, reply, 0); });
  NetClient clients[kPeers];
  std::vector<uint8_t> got[kPeers];
  for (int i = 0; i < kPeers; ++i) {
    ASSERT_TRUE(clients[i].Connect("127.0.0.1", server.Port(), GameConfig()));
    clients[i].RegisterHandler(201, [&got, i](NetMessage& m) {
      auto rest = m.reader.Rest();
      // Copied out, because the comparison happens long after the handler has returned.
      got[i].assign(rest.begin(), rest.end());
    });
  }
  auto pumpAll = [&] {
    server.UpdateBurst(16);
    for (auto& c : clients) c.Update();
  };
  ASSERT_TRUE(PumpUntil(pumpAll, [&] {
    for (auto& c : clients)
      if (!c.IsConnected()) return false;
    return server.ConnectionCount() == kPeers;
  }));
  nettest::PumpFor(pumpAll, 100);  // the handshake's own traffic settles

  for (auto& c : clients) {
    c.Send(200, NetWriter(), 0);
    c.Flush();
  }
  ASSERT_TRUE(PumpUntil([] {}, [&] { return server.HasPendingInput(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const uint64_t before = server.WireDatagramsSent();
  // One call reads the waiting requests and sends the replies, so the counter difference covers
  // the whole exchange.
  server.UpdateBurst(16);
  // Three fragments per reply; the acknowledgements of the read's last datagram may leave early.
  EXPECT_LE(server.WireDatagramsSent() - before, static_cast<uint64_t>(3 * kPeers + 2));
  ASSERT_TRUE(PumpUntil(pumpAll, [&] {
    for (auto& g : got)
      if (g.empty()) return false;
    return true;
  }));
  for (auto& g : got) EXPECT_TRUE(std::equal(g.begin(), g.end(), reply.Data().begin(), reply.Data().end()));
  engine::log::SetQuiet(false);
}

TEST(Connect, NobodyListeningEndsInDisconnectedWithTimeout) {
  engine::log::SetQuiet(true);
  // Bind a server, note its port, and close it again so that the port is very likely silent.
  uint16_t port;
  {
    // The server lives only in this block; leaving it closes the socket, while the port number is
    // kept.
    NetServer s;
    ASSERT_TRUE(s.Listen(0, GameConfig(), "127.0.0.1"));
    port = s.Port();
  }
  double now = 0;
  NetClient c;
  // The clock is replaced before Connect, so the attempt is timed from 0 on the test's clock.
  c.SetClock([&] { return now; });
  Events ev;
  Watch(c, ev);
  ConnectionConfig cfg = GameConfig();
  // Each attempt stands for 500 ms, so two give a window of 1000 ms: nothing is reported at 999,
  // and the time-out comes at exactly 1000.
  cfg.connectAttempts = 2;
  ASSERT_TRUE(c.Connect("127.0.0.1", port, cfg));
  c.Update();
  EXPECT_TRUE(ev.seen.empty());
  now = 999;
  c.Update();
  EXPECT_TRUE(ev.seen.empty());
  now = 1000;
  c.Update();
  ASSERT_EQ(ev.Count(msg::Disconnected), 1);
  EXPECT_EQ(c.LastReason(), DisconnectReason::Timeout);
  EXPECT_FALSE(c.IsConnecting());
  engine::log::SetQuiet(false);
}

TEST(Connect, AnAttemptWithoutProgressStartsAgainOnAFreshSocketWithinTheWindow) {
  engine::log::SetQuiet(true);
  uint16_t port;
  {
    NetServer s;
    ASSERT_TRUE(s.Listen(0, GameConfig(), "127.0.0.1"));
    port = s.Port();
  }
  double now = 0;
  NetClient c;
  c.SetClock([&] { return now; });
  Events ev;
  Watch(c, ev);
  ConnectionConfig cfg = GameConfig();
  cfg.connectAttempts = 6;  // 3 s
  // Restarts fall due at 1000 and 2000 ms. At 3000 the window of 6 * 500 ms has run out too, and
  // the connect ends instead of starting once more.
  cfg.connectRetryMs = 1000;
  ASSERT_TRUE(c.Connect("127.0.0.1", port, cfg));
  now = 999;
  c.Update();
  EXPECT_EQ(c.ConnectRestarts(), 0);
  now = 1000;
  c.Update();
  EXPECT_EQ(c.ConnectRestarts(), 1);
  EXPECT_TRUE(c.IsConnecting());
  // The client must own an open socket again after the restart.
  EXPECT_GE(c.SocketHandle(), 0);
  now = 2000;
  c.Update();
  EXPECT_EQ(c.ConnectRestarts(), 2);
  EXPECT_TRUE(ev.seen.empty()) << "a fresh attempt is not a failure";
  now = 3000;
  c.Update();
  ASSERT_EQ(ev.Count(msg::Disconnected), 1) << "the window still ends the connect";
  EXPECT_EQ(c.LastReason(), DisconnectReason::Timeout);
  engine::log::SetQuiet(false);
}

TEST(LocalLink, HostClientTalksToItsServerWithoutASocket) {
  NetServer server;
  ASSERT_TRUE(server.StartLocal(GameConfig(1)));
  Events se, ce;
  Watch(server, se);
  NetClient local;
  Watch(local, ce);
  ASSERT_TRUE(local.ConnectLocal(server));
  // The server goes first: its update takes in the new client, whose own update then finds itself
  // connected. With no wire in between, one call each is enough and no waiting loop is needed.
  server.Update();
  local.Update();
  ASSERT_EQ(se.Count(msg::Connected), 1);
  EXPECT_EQ(se.seen[0].second, kLocalConnectionId);
  ASSERT_TRUE(local.IsConnected());
  EXPECT_EQ(local.ConnectionId(), kLocalConnectionId);

  int echoed = 0;
  server.RegisterHandler(300, [&](NetMessage& m) { server.Send(m.connectionId, 301, NetWriter()); });
  local.RegisterHandler(301, [&](NetMessage&) { ++echoed; });
  local.Send(300, NetWriter());
  // Same order again: the server handles 300 and answers with 301, which the client's update then
  // delivers.
  server.Update();
  local.Update();
  EXPECT_EQ(echoed, 1);

  // A second local client is over the limit of one.
  NetClient second;
  Events e2;
  Watch(second, e2);
  engine::log::Capture cap;
  // Over the local link the limit shows in the return value, whereas over UDP the refused client
  // learns it later from an event.
  EXPECT_FALSE(second.ConnectLocal(server));

  local.Disconnect();
  // The server reports the departure from its own update, so it must run once more before the log
  // is checked.
  server.Update();
  EXPECT_EQ(se.Count(msg::Disconnected), 1);
  EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(LocalLink, ServerShutdownTellsTheLocalClient) {
  NetServer server;
  ASSERT_TRUE(server.StartLocal(GameConfig(1)));
  NetClient local;
  Events ce;
  Watch(local, ce);
  ASSERT_TRUE(local.ConnectLocal(server));
  // The link is completed on both sides first, so that the shutdown has a connected client to
  // tell.
  server.Update();
  local.Update();
  server.Shutdown();
  // The server is not updated after its shutdown; the client has to find the news on its own side
  // of the link.
  local.Update();
  EXPECT_EQ(ce.Count(msg::Disconnected), 1);
  EXPECT_EQ(local.LastReason(), DisconnectReason::Shutdown);
  EXPECT_FALSE(local.IsConnected());
}

}  // namespace
