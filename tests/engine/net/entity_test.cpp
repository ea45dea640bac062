// Entities, behaviours, commands and remote calls between separate hosts over UDP on 127.0.0.1,
// each peer a World of its own with its own socket.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/net/test_entities.h"

using namespace nettest;

namespace {

// A server with room for three connections, started afresh for each test. The tests bring their
// own client peers and have to run frames for them, since messages move and objects are removed
// during frames.
struct Game : ::testing::Test {
  Peer server;
  uint16_t port = 0;

  void SetUp() override {
    // Captures still see the lines while the log is quiet, and several tests below rely on that.
    engine::log::SetQuiet(true);
    ASSERT_TRUE(server.net.StartServer(0, GameConfig(3), "127.0.0.1"));
    // Port 0 lets the system choose, so the real number is known only after the start.
    port = server.net.server().Port();
    server.Frame();  // the online scene loads at the end of the frame
    ASSERT_EQ(server.world.activeSceneName(), "Map");
  }
  // The quiet setting is global and would otherwise carry over into other tests.
  void TearDown() override { engine::log::SetQuiet(false); }

  // Connects a client and waits until it holds its own player.
  bool Join(Peer& c, std::initializer_list<Peer*> others = {}) {
    // Clients that joined earlier have to be passed in others, or they get no frames during the
    // wait. The result is false if the start fails or the player does not appear in time.
    if (!c.net.StartClient("127.0.0.1", port, GameConfig())) return false;
    std::vector<Peer*> all{&server, &c};
    all.insert(all.end(), others.begin(), others.end());
    return PumpUntil([&] { for (Peer* p : all) p->Frame(); }, [&] { return c.LocalPlayer() != nullptr; });
  }
};

TEST_F(Game, EachClientGetsItsOwnPlayerWithAuthorityAndSeesTheOthersWithout) {
  Peer a, b;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  // Join waits for b's own player only, and a may hear of that player some frames later.
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return a.PlayerCount() == 2; }));
  EXPECT_EQ(a.world.activeSceneName(), "Map");

  TestPlayer* mine = a.LocalPlayer();
  TestPlayer* theirs = b.LocalPlayer();
  ASSERT_NE(mine->netId(), theirs->netId());
  EXPECT_TRUE(mine->hasAuthority());
  EXPECT_TRUE(mine->isClient());
  EXPECT_FALSE(mine->isServer());
  // Each start callback must run exactly once, so these are counters and not flags.
  EXPECT_EQ(mine->startLocal, 1);
  EXPECT_EQ(mine->startAuthority, 1);

  TestPlayer* theirsOnA = a.Player(theirs->netId());
  ASSERT_NE(theirsOnA, nullptr);  // the same id names the same entity everywhere
  EXPECT_FALSE(theirsOnA->isLocalPlayer());
  EXPECT_FALSE(theirsOnA->hasAuthority());
  EXPECT_EQ(theirsOnA->startClient, 1);

  TestPlayer* onServer = server.Player(mine->netId());
  ASSERT_NE(onServer, nullptr);
  EXPECT_TRUE(onServer->isServer());
  EXPECT_FALSE(onServer->isClient());
  EXPECT_FALSE(onServer->hasAuthority());  // the owner drives its player, not the server
  EXPECT_EQ(onServer->startServer, 1);
  // Both ends use the same number for the connection, which lets later tests name an owner by the
  // client's ConnectionId.
  EXPECT_EQ(onServer->connectionToClient(), a.net.client().ConnectionId());
}

TEST_F(Game, OwnersCommandReachesTheServerAndAnotherClientsCommandIsDropped) {
  Peer a, b;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  // Each peer has its own objects for the same entity, so the id, not a pointer, is what carries
  // over from one world to another.
  uint32_t aId = a.LocalPlayer()->netId();
  TestPlayer* onServer = server.Player(aId);

  a.LocalPlayer()->CallCommand(kCmdShot, std::string("Player 9"), int32_t{-100});
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return onServer->shots.size() == 1; }));
  EXPECT_EQ(onServer->shots[0], (std::pair<std::string, int32_t>{"Player 9", -100}));

  // B cannot send it through its view of A's player ...
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return b.Player(aId) != nullptr; }));
  engine::log::Capture cap;
  b.Player(aId)->CallCommand(kCmdShot, std::string("Player 9"), int32_t{50});
  // The refusal is logged inside the call, so no frames are needed before the check.
  EXPECT_TRUE(cap.Contains("without authority"));
  // ... and a hand-made command for A's entity is dropped by the server.
  NetWriter args, body;
  args.WriteString("Player 9");
  args.WritePackedInt32(50);
  // Same layout as CallCommand sends: identifier, entity id, arguments. Sending it through the
  // client directly passes by the local authority check, which leaves the decision to the server's
  // ownership check.
  body.WritePackedUInt32(kCmdShot);
  body.WritePackedUInt32(aId);
  body.WriteBytes(args.Data());
  ASSERT_TRUE(b.net.client().Send(msg::Command, body, 0));
  // A dropped command changes nothing that could be waited for, so the log line marks the moment
  // when the server has dealt with it.
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return cap.Contains("does not own it"); }));
  EXPECT_EQ(onServer->shots.size(), 1u);
}

TEST_F(Game, CommandsAndRemoteCallsHaveTheirExactLayoutOnTheWire) {
  Peer a;
  ASSERT_TRUE(Join(a));
  uint32_t netId = a.LocalPlayer()->netId();
  // A larger id would take two bytes or more, and the literal lists below would no longer match.
  ASSERT_LE(netId, 240u);  // one byte in the packed form
  std::vector<uint8_t> command, rpc;
  int commandChannel = -1;
  server.net.server().RegisterHandler(msg::Command, [&](NetMessage& m) {
    // The bytes are copied out, as they are compared after the handler has returned. Rest still
    // holds the identifier and the entity id here, so the whole body is seen.
    command.assign(m.reader.Rest().begin(), m.reader.Rest().end());
    commandChannel = m.channel;
  });
  a.net.client().RegisterHandler(msg::Rpc, [&](NetMessage& m) { rpc.assign(m.reader.Rest().begin(), m.reader.Rest().end()); });

  a.LocalPlayer()->CallCommand(kCmdShot, std::string("P"), int32_t{-100});
  server.Player(netId)->CallRpc(kRpcSend, std::string("a"), std::string(""));
  ASSERT_TRUE(Converge({&server, &a}, [&] { return !command.empty() && !rpc.empty(); }));
  const uint8_t id = static_cast<uint8_t>(netId);
  // 251 and four bytes carry the identifier, then come the entity id, the string with its count of
  // 1, and -100 in its five-byte form.
  EXPECT_EQ(command, (std::vector<uint8_t>{251, 0x57, 0x51, 0xD4, 0xCE, id, 1, 0, 'P', 251, 0x9C, 0xFF, 0xFF, 0xFF}));
  // It starts as -1, so 0 can only come from the handler.
  EXPECT_EQ(commandChannel, 0);
  // A remote call has the same layout as a command. The two zeros at the end are the count of the
  // empty second string.
  EXPECT_EQ(rpc, (std::vector<uint8_t>{251, 0x3A, 0xED, 0xBE, 0x40, id, 1, 0, 'a', 0, 0}));
}

TEST_F(Game, SyncVarSetOnTheServerArrivesAsADelta) {
  Peer a, b;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  uint32_t aId = a.LocalPlayer()->netId();
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return b.Player(aId) != nullptr; }));
  server.Player(aId)->hp = 77;
  server.Player(aId)->syncPos = glm::vec3(3, 0, 4);
  // The owner is checked as well: changes made on the server go to the owning client and not just
  // to the others.
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return b.Player(aId)->hp.value() == 77 && a.LocalPlayer()->hp.value() == 77; }));
  // The position came as a delta, so the hook ran on the views.
  ASSERT_FALSE(b.Player(aId)->hookCalls.empty());
  // The last call is compared, so the test does not depend on how many came before it.
  EXPECT_EQ(b.Player(aId)->hookCalls.back(), glm::vec3(3, 0, 4));
}

TEST_F(Game, EachBehaviourSendsAtMostOncePerItsInterval) {
  Peer a;
  ASSERT_TRUE(Join(a));
  uint32_t aId = a.LocalPlayer()->netId();
  int playerDeltas = 0, healthDeltas = 0;
  // A state message starts with the entity id and then a number that tells the behaviours apart, 0
  // being TestPlayer on this object. Other entities are skipped so that they do not spoil the
  // counts.
  a.net.client().RegisterHandler(msg::State, [&](NetMessage& m) {
    NetReader& r = m.reader;
    if (r.ReadPackedUInt32() != aId) return;
    (r.ReadPackedUInt32() == 0 ? playerDeltas : healthDeltas)++;
  });
  engine::GameObject* onServer = server.net.FindEntity(aId);
  // One second of game time in 0.02 s frames, both behaviours changing every frame.
  for (int f = 1; f <= 50; ++f) {
    // At 0.02 s a frame, 0.2 s is ten frames and 0.1 s is five. The value differs in every frame,
    // so there is always something to send when the interval is over.
    onServer->GetComponent<TestPlayer>()->hp = f;          // interval 0.2 s
    onServer->GetComponent<TestHealth>()->CurrentHP = f;   // the default 0.1 s
    server.Frame();
    a.Frame();
  }
  // The change of frame 50 is still held back by the interval. These frames let it out, and as
  // nothing changes any more, they add no further messages.
  nettest::PumpFor([&] { server.Frame(); a.Frame(); }, 100);
  // Frames 1, 11, 21, 31, 41, then the last change at frame 51; every fifth frame likewise.
  EXPECT_EQ(playerDeltas, 6);
  // Frames 1, 6 and so on up to 46 make ten, and frame 51 the eleventh.
  EXPECT_EQ(healthDeltas, 11);
}

TEST_F(Game, LateJoinerGetsEveryEntityInItsInitialForm) {
  Peer a;
  ASSERT_TRUE(Join(a));
  uint32_t aId = a.LocalPlayer()->netId();
  TestPlayer* onServer = server.Player(aId);
  onServer->hp = 55;
  onServer->name = std::string("Анна");
  onServer->syncPos = glm::vec3(1, 2, 3);
  engine::GameObject* car = server.net.SpawnTemplate("Test/Car", glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
  ASSERT_NE(car, nullptr);
  // The variable and the transform are set separately, and the view is checked for both: the spawn
  // carries the position of the object next to the state of its behaviours.
  car->GetComponent<TestCar>()->SyncPosCar = glm::vec3(10, 0, 0);
  server.Frame();

  Peer late;
  ASSERT_TRUE(Join(late, {&a}));
  // Not waited for: by the time its own player exists, the client must have been given the other
  // entities too.
  ASSERT_TRUE(late.net.ClientSpawnFinished());
  TestPlayer* view = late.Player(aId);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->hp.value(), 55);
  EXPECT_EQ(view->name.value(), "Анна");
  EXPECT_EQ(view->syncPos.value(), glm::vec3(1, 2, 3));
  EXPECT_TRUE(view->hookCalls.empty());  // assigned from the initial form, no notifications
  // The second behaviour on the same object was never changed, and its initial form is read all
  // the same.
  EXPECT_EQ(view->gameObject()->GetComponent<TestHealth>()->CurrentHP.value(), 0);
  engine::GameObject* carView = late.net.FindEntity(car->GetComponent<NetworkIdentity>()->netId());
  ASSERT_NE(carView, nullptr);
  EXPECT_EQ(carView->transform().position(), glm::vec3(10, 0, 0));
  EXPECT_EQ(carView->GetComponent<TestCar>()->SyncPosCar.value(), glm::vec3(10, 0, 0));
}

TEST_F(Game, ABehaviourRemovedOnTheServerLeavesTheOthersWorking) {
  Peer a;
  ASSERT_TRUE(Join(a));
  uint32_t aId = a.LocalPlayer()->netId();
  engine::GameObject* onServer = server.net.FindEntity(aId);
  // Only the server loses the behaviour, while the client's copy keeps its TestPlayer. The server
  // must therefore go on naming TestHealth by its old place, or the client would read the health
  // into the wrong behaviour.
  server.world.Destroy(onServer->GetComponent<TestPlayer>());
  server.Frame();
  onServer->GetComponent<TestHealth>()->CurrentHP = 12;
  ASSERT_TRUE(Converge({&server, &a}, [&] {
    return a.LocalPlayer()->gameObject()->GetComponent<TestHealth>()->CurrentHP.value() == 12;
  }));
  // A new client builds the complete object from the template, so the initial form has to cope
  // with the gap as well.
  Peer late;
  ASSERT_TRUE(Join(late, {&a}));
  ASSERT_TRUE(late.net.ClientSpawnFinished());
  EXPECT_EQ(late.net.FindEntity(aId)->GetComponent<TestHealth>()->CurrentHP.value(), 12);
}

TEST_F(Game, VehicleWithClientAuthorityTakesCommandsFromItsOwnerOnlyAndDiesEverywhere) {
  Peer a, b;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  int aConn = a.net.client().ConnectionId();
  // The last argument names the connection that gets authority over the car.
  engine::GameObject* car = server.net.SpawnTemplate("Test/Car", glm::vec3(0), glm::quat(1, 0, 0, 0), aConn);
  ASSERT_NE(car, nullptr);
  // Taken now, because the id is needed after the car has been destroyed and its pointer is no
  // longer valid.
  uint32_t carId = car->GetComponent<NetworkIdentity>()->netId();
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return a.net.FindEntity(carId) && b.net.FindEntity(carId); }));
  TestCar* driven = a.net.FindEntity(carId)->GetComponent<TestCar>();
  EXPECT_TRUE(driven->hasAuthority());
  EXPECT_FALSE(b.net.FindEntity(carId)->GetComponent<TestCar>()->hasAuthority());
  // The server's own copy has no authority while a client owns the car.
  EXPECT_FALSE(car->GetComponent<TestCar>()->hasAuthority());

  driven->CallCommand(kCmdCarPosition, glm::vec3(5, 0, 5));
  // The value goes the whole way round: a's command runs on the server, sets the sync variable
  // there, and the change reaches b as state.
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] {
    return b.net.FindEntity(carId)->GetComponent<TestCar>()->SyncPosCar.value() == glm::vec3(5, 0, 5);
  }));

  server.net.Destroy(car);
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return !a.net.FindEntity(carId) && !b.net.FindEntity(carId); }));
  // The server's world must lose the object too, not just the clients' views of it.
  EXPECT_TRUE(server.world.FindObjectsOfType<TestCar>().empty());
  EXPECT_TRUE(a.world.FindObjectsOfType<TestCar>().empty());
}

TEST_F(Game, LostConnectionsPlayerAndVehiclesAreDestroyedEverywhere) {
  Peer a, b;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  uint32_t aId = a.LocalPlayer()->netId();
  // The car belongs to a's connection, so it has to go together with a's player.
  server.net.SpawnTemplate("Test/Car", glm::vec3(0), glm::quat(1, 0, 0, 0), a.net.client().ConnectionId());
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] { return b.Player(aId) && b.world.FindObjectsOfType<TestCar>().size() == 1; }));

  a.net.StopClient();
  // The stopped client gets no frames here; the server and b must notice the loss without its
  // help.
  ASSERT_TRUE(Converge({&server, &b}, [&] { return !b.Player(aId) && !server.Player(aId); }));
  EXPECT_TRUE(b.world.FindObjectsOfType<TestCar>().empty());
  EXPECT_EQ(b.PlayerCount(), 1u);
  EXPECT_EQ(server.PlayerCount(), 1u);
  a.Frame();  // the stopped client's copies go at the end of its next frame
  EXPECT_TRUE(a.world.FindObjectsOfType<TestPlayer>().empty());
}

TEST_F(Game, ConnectionLimitRefusesOneMore) {
  Peer a, b, c, d;
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  ASSERT_TRUE(Join(c, {&a, &b}));
  // The start succeeds even though the server is full, because the refusal arrives later as a
  // message. That is why the next line waits for the client to become inactive.
  ASSERT_TRUE(d.net.StartClient("127.0.0.1", port, GameConfig()));
  ASSERT_TRUE(Converge({&server, &a, &b, &c, &d}, [&] { return !d.net.ClientActive(); }));
  EXPECT_EQ(d.net.client().LastReason(), DisconnectReason::ServerFull);
  EXPECT_EQ(server.PlayerCount(), 3u);
  EXPECT_EQ(server.net.server().ConnectionCount(), 3);
}

TEST_F(Game, RemoteCallReachesEveryClientAndTheWrongSidesLogTheirErrors) {
  Peer a;
  ASSERT_TRUE(Join(a));
  uint32_t aId = a.LocalPlayer()->netId();
  engine::log::Capture cap;

  server.Player(aId)->CallRpc(kRpcSend, std::string("Ann"), std::string("hi"));
  ASSERT_TRUE(Converge({&server, &a}, [&] { return a.LocalPlayer()->chat.size() == 1; }));
  EXPECT_EQ(a.LocalPlayer()->chat[0], "Ann: hi");
  // The handler ran on the client's copy and must not have run on the server's.
  EXPECT_TRUE(server.Player(aId)->chat.empty());  // a dedicated server runs no client

  // CallCommand and CallRpc check their side first and log at once, so these two need no frames.
  server.Player(aId)->CallCommand(kCmdShot, std::string("x"), int32_t{1});
  EXPECT_TRUE(cap.Contains("Command function CmdPlayerShot called on server."));
  a.LocalPlayer()->CallRpc(kRpcSend, std::string("a"), std::string("b"));
  EXPECT_TRUE(cap.Contains("RPC Function RpcSend called on client."));

  // The receiving ends: a remote call arriving at the server, a command arriving at a client.
  NetWriter rpc;
  rpc.WritePackedUInt32(kRpcSend);
  rpc.WritePackedUInt32(aId);
  rpc.WriteString("a");
  rpc.WriteString("b");
  // Sent by hand, as CallRpc would refuse on this side. Now the receiving end has to notice the
  // wrong direction.
  a.net.client().Send(msg::Rpc, rpc, 0);
  NetWriter cmd;
  cmd.WritePackedUInt32(kCmdShot);
  cmd.WritePackedUInt32(aId);
  // No arguments follow the entity id. The command is refused for its direction, so their absence
  // does not matter.
  server.net.server().Send(a.net.client().ConnectionId(), msg::Command, cmd, 0);
  ASSERT_TRUE(Converge({&server, &a}, [&] {
    return cap.Contains("RPC RpcSend called on server.") && cap.Contains("Command CmdPlayerShot called on client.");
  }));
}

TEST_F(Game, ConvergesWithLossAndDelayOnTheUnreliableChannel) {
  Peer a, b;
  LinkConditions bad;
  // One packet in ten is lost, and one in twenty comes out of order. The fixed seed keeps the
  // random choices of the link the same from run to run.
  bad.lossRate = 0.10f;
  bad.delayMs = 50.0f;
  bad.jitterMs = 10.0f;
  bad.reorderRate = 0.05f;
  bad.seed = 7;
  a.net.SetLinkConditions(bad);
  server.net.SetLinkConditions(bad);
  ASSERT_TRUE(Join(a));
  ASSERT_TRUE(Join(b, {&a}));
  TestPlayer* me = a.LocalPlayer();
  uint32_t aId = me->netId();

  // The owner walks: a position on the unreliable channel every frame, the name on the reliable one.
  me->CallCommand(kCmdName, std::string("Walker"));
  glm::vec3 pos(0);
  for (int i = 0; i < 100; ++i) {
    // The steps add up to about 10, not exactly 10, in float. The comparisons below can still use
    // == because floats travel bit for bit and both sides hold the same sum.
    pos.x += 0.1f;
    me->CallCommand(kCmdPosition, pos);
    server.Frame();
    a.Frame();
    b.Frame();
  }
  // Standing still, it repeats its last position now and then, as a lost update is replaced by the next.
  int frame = 0;
  ASSERT_TRUE(Converge({&server, &a, &b}, [&] {
    // If the last position of the walk were lost, nothing would replace it and the wait would run
    // out. Every fifth frame sends it again.
    if (++frame % 5 == 0) me->CallCommand(kCmdPosition, pos);
    TestPlayer* view = b.Player(aId);
    return view && view->syncPos.value() == pos && view->name.value() == "Walker";
  }, 8000));
  EXPECT_EQ(server.Player(aId)->syncPos.value(), pos);
}

}  // namespace
