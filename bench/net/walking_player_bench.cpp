// Bytes on the wire for one walking player: the owner sends its position and yaw on the
// unreliable channel every 0.1 s; the server stores them in synchronised variables and sends
// deltas every 0.2 s on the reliable channel to every ready client (the owner and one observer).
// Run in real time (50 frames a second) so that ENet's acknowledgements and pings are as in play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/remote_calls.h"

using namespace engine;
using namespace engine::net;

namespace {

class Walker : public NetworkBehaviour {
 public:
  Walker() {
    syncInterval = 0.2f;
    static bool once = [] {
      RegisterCommand<&Walker::CmdProvidePositionToServer>(0xb0ee7c4c, "CmdProvidePositionToServer", 1);
      RegisterCommand<&Walker::CmdProvideRotationToServer>(0xe1d7cda1, "CmdProvideRotationToServer", 1);
      return true;
    }();
    (void)once;
  }
  SyncVar<glm::vec3> syncPos{this};
  SyncVar<float> syncRot{this};
  void CmdProvidePositionToServer(const glm::vec3& p) { syncPos = p; }
  void CmdProvideRotationToServer(float r) { syncRot = r; }
};

struct Peer {
  World world;
  NetSystem& net;
  Peer() : net(NetSystem::Of(world)) {
    world.RegisterScene("Map", [](World&) {});
    world.resources().RegisterTemplate("Bench/Walker", [](World& w) {
      GameObject* o = w.CreateObject("Walker");
      o->AddComponent<NetworkIdentity>();
      o->AddComponent<Walker>();
      return o;
    });
    world.LoadSceneNow(0);
    net.RegisterSpawnable("Bench/Walker");
    net.playerTemplate = "Bench/Walker";
  }
  Walker* Mine() {
    for (uint32_t id : net.ClientEntityIds()) {
      GameObject* o = net.FindEntity(id);
      if (o && o->GetComponent<Walker>()->isLocalPlayer()) return o->GetComponent<Walker>();
    }
    return nullptr;
  }
};

void BM_WalkingPlayerWireBytes(benchmark::State& state) {
  log::SetQuiet(true);
  double upPerSec = 0, downPerSec = 0;
  for (auto _ : state) {
    Peer server, owner, observer;
    ConnectionConfig cfg;
    cfg.maxConnections = 4;
    cfg.packetSize = 1470;
    server.net.StartServer(0, cfg, "127.0.0.1");
    owner.net.StartClient("127.0.0.1", server.net.server().Port(), cfg);
    observer.net.StartClient("127.0.0.1", server.net.server().Port(), cfg);
    for (int i = 0; i < 3000 && !(owner.Mine() && observer.Mine() && observer.net.ClientEntityIds().size() == 2); ++i) {
      server.world.Frame(0.02f);
      owner.world.Frame(0.02f);
      observer.world.Frame(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Walker* me = owner.Mine();
    if (!me) {
      state.SkipWithError("players did not come up");
      return;
    }
    uint64_t up0 = owner.net.client().WireBytesSent();
    uint64_t down0 = server.net.server().WireBytesSent();
    const int frames = static_cast<int>(state.range(0)) * 50;
    glm::vec3 pos(0);
    float yaw = 0;
    auto next = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      // Walking at 4 m/s while turning: every position and yaw change passes its send threshold.
      pos.x += 0.08f;
      yaw += 2.0f;
      if (f % 5 == 0) {
        me->CallCommand(0xb0ee7c4c, pos);
        me->CallCommand(0xe1d7cda1, yaw);
      }
      server.world.Frame(0.02f);
      owner.world.Frame(0.02f);
      observer.world.Frame(0.02f);
      next += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(next);
    }
    double secs = frames * 0.02;
    upPerSec = (owner.net.client().WireBytesSent() - up0) / secs;
    // The server's bytes go to two clients; each receives about half.
    downPerSec = (server.net.server().WireBytesSent() - down0) / secs / 2.0;
  }
  state.counters["up_bytes_per_s"] = upPerSec;
  state.counters["down_bytes_per_s_per_client"] = downPerSec;
  state.counters["total_bytes_per_s_for_2_peers"] = upPerSec + 2 * downPerSec;
}
BENCHMARK(BM_WalkingPlayerWireBytes)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
