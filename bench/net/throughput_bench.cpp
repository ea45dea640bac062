// Framed messages per second through the whole stack (NetClient -> NetServer handler) against
// raw ENet packets per second of the same size on the same machine, in one run, as a ratio.
// Both use the reliable sequenced channel (unreliable traffic loses whole bursts on loopback)
// and hand the socket the same number of sends per service call.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/net_client.h"
#include "engine/net/net_server.h"

using namespace engine::net;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBatch = 64;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Packets per second of raw ENet, or 0 when the loopback connection failed.
double RawEnet(size_t size, int count) {
  static const bool initialised = enet_initialize() == 0;
  if (!initialised) return 0;
  ENetAddress addr{};
  enet_address_set_host_ip(&addr, "127.0.0.1");
  addr.port = 0;
  ENetHost* server = enet_host_create(&addr, 4, 3, 0, 0);
  ENetHost* client = enet_host_create(nullptr, 1, 3, 0, 0);
  if (!server || !client) return 0;
  ENetPeer* peer = enet_host_connect(client, &server->address, 3, 0);
  ENetEvent ev;
  bool up = false;
  for (int i = 0; i < 5000 && !up; ++i) {
    while (enet_host_service(server, &ev, 0) > 0) {}
    while (enet_host_service(client, &ev, 1) > 0) up = up || ev.type == ENET_EVENT_TYPE_CONNECT;
  }
  std::vector<uint8_t> payload(size, 7);
  int received = 0, sent = 0;
  auto t0 = Clock::now();
  while (received < count && Seconds(t0, Clock::now()) < 20) {
    for (int i = 0; i < kBatch && sent < count; ++i, ++sent)
      enet_peer_send(peer, 0, enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_service(client, &ev, 0);
    while (enet_host_service(server, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        ++received;
        enet_packet_destroy(ev.packet);
      }
    }
    while (enet_host_service(client, &ev, 0) > 0) {}
  }
  double secs = Seconds(t0, Clock::now());
  enet_peer_disconnect_now(peer, 0);
  enet_host_destroy(client);
  enet_host_destroy(server);
  return received / secs;
}

// Messages per second handled by a NetServer handler, sent by a NetClient.
double Stack(size_t size, int count, bool onePerPacket) {
  ConnectionConfig cfg;
  cfg.maxConnections = 4;
  cfg.packetSize = 1400;
  cfg.batchMessages = !onePerPacket;
  NetServer server;
  NetClient client;
  if (!server.Listen(0, cfg, "127.0.0.1") || !client.Connect("127.0.0.1", server.Port(), cfg)) return 0;
  for (int i = 0; i < 5000 && !client.IsConnected(); ++i) {
    server.Update();
    client.Update();
  }
  int received = 0;
  server.RegisterHandler(200, [&](NetMessage&) { ++received; });
  NetWriter body;
  std::vector<uint8_t> payload(size - kMessageHeaderBytes, 7);
  body.WriteBytes(payload);
  int sent = 0;
  auto t0 = Clock::now();
  while (received < count && Seconds(t0, Clock::now()) < 20) {
    for (int i = 0; i < kBatch && sent < count; ++i, ++sent) client.Send(200, body, 0);
    client.Update();
    server.Update();
  }
  return received / Seconds(t0, Clock::now());
}

void BM_StackVsRawEnet(benchmark::State& state) {
  engine::log::SetQuiet(true);
  size_t size = static_cast<size_t>(state.range(0));
  const int count = 200000;
  double stack = 0, single = 0, raw = 0;
  for (auto _ : state) {
    raw = RawEnet(size, count);
    stack = Stack(size, count, false);
    single = Stack(size, count, true);
  }
  state.counters["raw_enet_pkts_per_s"] = raw;
  state.counters["stack_msgs_per_s"] = stack;
  state.counters["ratio"] = raw > 0 ? stack / raw : 0;
  // The same stack made to send every message as its own packet: what the framing, dispatch
  // and handler cost on top of ENet when nothing is batched.
  state.counters["stack_unbatched_msgs_per_s"] = single;
  state.counters["ratio_unbatched"] = raw > 0 ? single / raw : 0;
  state.SetLabel(std::to_string(size) + "-byte messages vs packets");
}
BENCHMARK(BM_StackVsRawEnet)->Arg(16)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
