// The manager base: host, server and client starts, its callbacks, and the host's own process
// being server and client at once.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/net/network_manager.h"
#include "tests/engine/net/test_entities.h"

using namespace nettest;

namespace {

// A manager that counts what its callbacks report. Each override also calls the base, as the base
// does the actual work, such as giving a new connection its player. In a host the process's own
// client counts as a player too.
class CountingManager : public NetworkManager {
 public:
  void OnServerConnect(int conn) override {
    NetworkManager::OnServerConnect(conn);
    ++players;
  }
  void OnServerDisconnect(int conn) override {
    NetworkManager::OnServerDisconnect(conn);
    --players;
  }
  void OnClientDisconnect() override {
    ++clientLost;
    NetworkManager::OnClientDisconnect();
  }
  int players = 0;
  int clientLost = 0;
};

// Only sets the manager up; the caller still has to start it. Servers and hosts pass port 0 and
// get a free one, while clients pass the port the server was given. The world owns the object, so
// the pointer is good as long as the peer's world keeps it.
CountingManager* AddManager(Peer& p, int port) {
  engine::GameObject* o = p.world.CreateObject("NetMenager");
  auto* m = o->AddComponent<CountingManager>();
  m->networkAddress = "127.0.0.1";
  m->networkPort = port;
  m->serverBindAddress = "127.0.0.1";
  m->onlineScene = "Map";
  m->playerPrefab = "Test/Player";
  m->spawnPrefabs = {"Test/Car"};
  return m;
}

struct Managers : ::testing::Test {
  void SetUp() override { engine::log::SetQuiet(true); }
  void TearDown() override { engine::log::SetQuiet(false); }
};

TEST_F(Managers, HostIsServerAndClientAtOnceAndCommandsRunWithoutAMessage) {
  Peer host;
  CountingManager* m = AddManager(host, 0);
  ASSERT_TRUE(m->StartHost(GameConfig(1), 1));
  ASSERT_TRUE(Converge({&host}, [&] { return host.LocalPlayer() != nullptr; }));
  EXPECT_EQ(host.world.activeSceneName(), "Map");
  EXPECT_NE(host.world.Find("NetMenager"), nullptr);  // survived the scene load
  // The host's own client goes through OnServerConnect like a remote one.
  EXPECT_EQ(m->players, 1);

  TestPlayer* me = host.LocalPlayer();
  // There is one object for both roles, not a server copy and a client copy, and so it answers yes
  // to all four questions.
  EXPECT_TRUE(me->isServer());
  EXPECT_TRUE(me->isClient());
  EXPECT_TRUE(me->isLocalPlayer());
  EXPECT_TRUE(me->hasAuthority());
  EXPECT_EQ(me->startServer, 1);  // announced on the server and again on the client
  EXPECT_EQ(me->startClient, 1);
  EXPECT_EQ(host.PlayerCount(), 1u);

  me->CallCommand(kCmdShot, std::string("Player 1"), int32_t{-100});
  ASSERT_EQ(me->shots.size(), 1u);  // at once, inside the call
  EXPECT_EQ(me->shots[0].second, -100);

  me->CallRpc(kRpcSend, std::string("Host"), std::string("hello"));
  // Unlike the command, a remote call is not run inside the call but waits for the next frame.
  EXPECT_TRUE(me->chat.empty());
  host.Frame();
  ASSERT_EQ(me->chat.size(), 1u);  // reached this process as a client
  EXPECT_EQ(me->chat[0], "Host: hello");

  // Setting the hooked position on the host's server tells its own client first, once.
  me->hookCalls.clear();
  me->syncPos = glm::vec3(7, 0, 7);
  ASSERT_EQ(me->hookCalls.size(), 1u);
  EXPECT_EQ(me->hookCalls[0], glm::vec3(7, 0, 7));
  // The hook came first, but the server's value is set as well, and the bit below stays dirty so
  // that remote clients would get the change.
  EXPECT_EQ(me->syncPos.value(), glm::vec3(7, 0, 7));
  EXPECT_TRUE(me->syncVarDirtyBits() & me->syncPos.bit());
}

TEST_F(Managers, HostWithRoomServesARemotePlayerLikeADedicatedServer) {
  Peer host, remote;
  CountingManager* m = AddManager(host, 0);
  // The limit of 2 includes the host's own client, which leaves room for one remote player.
  ASSERT_TRUE(m->StartHost(GameConfig(2), 2));
  ASSERT_TRUE(Converge({&host}, [&] { return host.LocalPlayer() != nullptr; }));
  ASSERT_TRUE(remote.net.StartClient("127.0.0.1", host.net.server().Port(), GameConfig()));
  ASSERT_TRUE(Converge({&host, &remote}, [&] { return remote.LocalPlayer() && remote.PlayerCount() == 2; }));
  TestPlayer* hostPlayer = host.LocalPlayer();
  TestPlayer* remotePlayer = remote.LocalPlayer();
  // The host's view of the remote player is found by id, as remotePlayer itself lives in the other
  // peer's world.
  TestPlayer* remoteOnHost = host.Player(remotePlayer->netId());
  ASSERT_NE(remoteOnHost, nullptr);
  EXPECT_TRUE(remoteOnHost->isServer());
  EXPECT_TRUE(remoteOnHost->isClient());  // the host's client sees it too
  EXPECT_FALSE(remoteOnHost->isLocalPlayer());
  EXPECT_FALSE(remoteOnHost->hasAuthority());

  // The host's own state reaches the remote as deltas; the remote's commands reach the host.
  hostPlayer->hp = 64;
  remotePlayer->CallCommand(kCmdShot, std::string("Player 1"), int32_t{7});
  hostPlayer->CallRpc(kRpcSend, std::string("Host"), std::string("hi"));
  // Waits for three paths at once: state from host to remote, a command from remote to host, and a
  // remote call that must reach both the remote and the host's own client.
  ASSERT_TRUE(Converge({&host, &remote}, [&] {
    TestPlayer* view = remote.Player(hostPlayer->netId());
    return view && view->hp.value() == 64 && remoteOnHost->shots.size() == 1 && view->chat.size() == 1 &&
           hostPlayer->chat.size() == 1;
  }));

  // Saved before the stop, because the remote's copy of the player is removed afterwards.
  uint32_t remoteId = remotePlayer->netId();
  remote.net.StopClient();
  ASSERT_TRUE(Converge({&host, &remote}, [&] { return host.Player(remoteId) == nullptr; }));
  // Down from two to the host's own player, so the disconnect callback ran for the remote one.
  EXPECT_EQ(m->players, 1);
}

TEST_F(Managers, HostWithLimitOneRefusesARemotePlayer) {
  Peer host, other;
  CountingManager* m = AddManager(host, 0);
  // The host's own client takes the only place, so the next one to connect finds the server full.
  ASSERT_TRUE(m->StartHost(GameConfig(1), 1));
  ASSERT_TRUE(Converge({&host}, [&] { return host.LocalPlayer() != nullptr; }));
  ASSERT_TRUE(other.net.StartClient("127.0.0.1", host.net.server().Port(), GameConfig()));
  ASSERT_TRUE(Converge({&host, &other}, [&] { return !other.net.ClientActive(); }));
  EXPECT_EQ(other.net.client().LastReason(), DisconnectReason::ServerFull);
  EXPECT_EQ(m->players, 1);
  EXPECT_EQ(host.PlayerCount(), 1u);
}

TEST_F(Managers, ServerCountsConnectionsThroughItsOverridesAndCleansUpAfterThem) {
  Peer server, client;
  CountingManager* sm = AddManager(server, 0);
  ASSERT_TRUE(sm->StartServer(GameConfig(50), 50));
  server.Frame();
  // The server has to be started first, since its port is not known before that.
  CountingManager* cm = AddManager(client, server.net.server().Port());
  ASSERT_TRUE(cm->StartClient(GameConfig()));
  // The pointer is set as soon as the client starts, before any connection exists, and is null
  // again right after StopClient.
  ASSERT_NE(cm->client(), nullptr);
  ASSERT_TRUE(Converge({&server, &client}, [&] { return client.LocalPlayer() != nullptr; }));
  EXPECT_EQ(sm->players, 1);
  EXPECT_EQ(server.PlayerCount(), 1u);

  cm->StopClient();
  EXPECT_EQ(cm->client(), nullptr);
  // The server hears of the leaving client in its frames, so its count falls some time after the
  // stop.
  ASSERT_TRUE(Converge({&server, &client}, [&] { return sm->players == 0; }));
  // The count falls before the player object is gone. Objects are removed at the end of a frame,
  // hence one more.
  server.Frame();
  EXPECT_EQ(server.PlayerCount(), 0u);
}

TEST_F(Managers, StoppingTheServerEndsItsClients) {
  Peer server, client;
  CountingManager* sm = AddManager(server, 0);
  ASSERT_TRUE(sm->StartServer(GameConfig(4), 4));
  server.Frame();
  CountingManager* cm = AddManager(client, server.net.server().Port());
  ASSERT_TRUE(cm->StartClient(GameConfig()));
  ASSERT_TRUE(Converge({&server, &client}, [&] { return client.LocalPlayer() != nullptr; }));

  sm->StopServer();
  EXPECT_FALSE(server.net.ServerActive());
  // Exactly one: the callback must not run again while the frames go on.
  ASSERT_TRUE(Converge({&server, &client}, [&] { return cm->clientLost == 1; }));
  EXPECT_FALSE(client.net.ClientActive());
  // The reason tells a server that was stopped on purpose from a connection that was lost.
  EXPECT_EQ(client.net.client().LastReason(), DisconnectReason::Shutdown);
  server.Frame();
  client.Frame();
  EXPECT_EQ(server.PlayerCount(), 0u);
  EXPECT_EQ(client.PlayerCount(), 0u);
}

TEST_F(Managers, ClientRefusesToBuildATemplateItWasNotToldIsSpawnable) {
  Peer server, client;
  // No manager here. The peers' net layer is used directly, with its own configuration.
  ASSERT_TRUE(server.net.StartServer(0, GameConfig(), "127.0.0.1"));
  server.Frame();
  // Both worlds know how to build the template, so if the client refuses, it is because the
  // template is not on its spawnable list and not because it is missing.
  client.world.resources().RegisterTemplate("Test/Secret", MakeCar);
  server.world.resources().RegisterTemplate("Test/Secret", MakeCar);
  ASSERT_TRUE(client.net.StartClient("127.0.0.1", server.net.server().Port(), GameConfig()));
  ASSERT_TRUE(Converge({&server, &client}, [&] { return client.LocalPlayer() != nullptr; }));
  engine::log::Capture cap;
  // The server is not held back by the list and builds the object. The refusal happens on the
  // client when the spawn message arrives.
  ASSERT_NE(server.net.SpawnTemplate("Test/Secret", glm::vec3(0), glm::quat(1, 0, 0, 0)), nullptr);
  ASSERT_TRUE(Converge({&server, &client}, [&] { return cap.Contains("unregistered template"); }));
  EXPECT_TRUE(client.world.FindObjectsOfType<TestCar>().empty());
}

}  // namespace
