// Connecting over a bad link. ENet backs its handshake messages off like any reliable message, and
// a client whose acknowledgement of the server's answer was lost hears nothing until the server
// tries again: such attempts used to end as "timed out" within seconds. Many clients connect at
// once through a proxy that drops a fifth of all datagrams and delays the rest by 200 ms, both
// ways; each must get through and stay connected without saying anything of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"
#include "tests/engine/net/net_test_util.h"
#include "tests/support/lossy_udp_proxy.h"

using namespace engine::net;

namespace {

TEST(LossyLink, EveryClientGetsThroughTheConnectAndStaysWithoutSayingAnything) {
  engine::log::SetQuiet(true);
  constexpr int kClients = 24;
  NetServer server;
  // Room beyond the clients: an attempt a client gave up on holds its slot on the server until it
  // has been silent for the disconnect time-out, and a fresh attempt must not find the server full.
  ConnectionConfig config = nettest::GameConfig(kClients + 8);
  config.pingTimeoutMs = 250;  // the game's
  config.disconnectTimeoutMs = 3000;
  config.connectAttempts = 30;  // 15 s
  ASSERT_TRUE(server.Listen(0, config, "127.0.0.1"));
  testsupport::LossyUdpProxy proxy(server.Port(), {0.2, 200, 0, 5});
  std::vector<std::unique_ptr<NetClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<NetClient>());
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1", static_cast<uint16_t>(proxy.Port()), config));
  }
  auto pump = [&] {
    server.Update();
    for (auto& c : clients) c->Update();
  };
  auto settled = [&] {
    for (auto& c : clients) {
      if (c->IsConnecting()) return false;
    }
    return true;
  };
  ASSERT_TRUE(nettest::PumpUntil(pump, settled, 30000));
  // Longer than a connection that hears nothing is kept: abandoned attempts are gone by then.
  nettest::PumpFor(pump, 4000);
  for (int i = 0; i < kClients; ++i) {
    EXPECT_TRUE(clients[i]->IsConnected()) << "client " << i << ": " << DescribeReason(clients[i]->LastReason())
                                           << " after " << clients[i]->ConnectRestarts() << " fresh attempts";
  }
  EXPECT_EQ(server.ConnectionCount(), kClients);
  EXPECT_GT(proxy.Dropped(), 0u);
  engine::log::SetQuiet(false);
}

}  // namespace
