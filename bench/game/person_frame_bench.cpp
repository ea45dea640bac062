// One frame of the "Map" scene with the local player walking and 50 remote player copies standing
// about the spawn points (their characters off, as on a client). Reported in microseconds.
// The networked case is a real client: a server world in the same process spawns 50 networked
// players and walks each of them in a circle (generated state, as their owners' positions and
// turns would arrive), and the client world receives their spawns and deltas over UDP on
// 127.0.0.1 and shows them as remote views. Only the client's frame is timed.
// The case that compares with a real client in a 50-player session (the game's own client and
// server, 60 Hz frames) is in client_session_case.cpp.
//   build-X/bin/person_frame_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/character/controller_button.h"
#include "game/character/player_controller.h"
#include "game/content/city_layout.h"
#include "game/content/content.h"
#include "game/content/player_template.h"
#include "game/foundation/player_prefs.h"
#include "game/net/sync_player.h"

namespace {

using engine::Vec3;

void PlaceNear(engine::GameObject* o, const std::vector<Vec3>& points, int i) {
  Vec3 base = points.empty() ? Vec3(100, 2, -100) : points[static_cast<size_t>(i) % points.size()];
  float ring = static_cast<float>(i / static_cast<int>(points.empty() ? 1 : points.size()));
  o->transform().SetPosition(base + Vec3(1.5f * ring, 0.2f, 1.5f * static_cast<float>(i % 3)));
}

void BM_MapFrameLocalPlayerAnd50Remote(benchmark::State& state) {
  engine::log::SetQuiet(true);
  engine::World world(7);
  auto store = engine::PrefsStore::OpenInMemory();
  game::ScopedPlayerPrefs prefs(world, *store);
  engine::PhysicsSystem::Of(world);
  engine::AnimationSystem::Install(world);
  game::RegisterScenes(world);
  world.LoadSceneNow(world.SceneIndex("Map"));

  const std::vector<Vec3>& points = game::city::TheCity().spawnPoints;
  engine::GameObject* local = world.Build([&] { return game::BuildPlayer(world, {false}); });
  PlaceNear(local, points, 0);
  auto* pc = local->GetComponent<game::PlayerController>();
  pc->AITest = true;
  pc->input = engine::Vec2(0.3f, 1);
  const int remotes = static_cast<int>(state.range(0));
  for (int i = 1; i <= remotes; ++i) {
    engine::GameObject* r = world.Build([&] { return game::BuildPlayer(world, {false}); });
    r->GetComponent<game::PlayerController>()->SetEnabled(false);
    r->GetComponent<game::ControllerButton>()->SetEnabled(false);
    r->SetLayerRecursively(engine::physics::layer::RemotePlayer);
    PlaceNear(r, points, i);
  }
  for (int i = 0; i < 50; ++i) world.Frame(0.02f);  // settle

  for (auto _ : state) world.Frame(0.02f);
  state.SetLabel("one 0.02 s frame with a physics step");
}
BENCHMARK(BM_MapFrameLocalPlayerAnd50Remote)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

void InstallGame(engine::World& w) {
  engine::PhysicsSystem::Of(w);
  engine::AnimationSystem::Install(w);
  game::RegisterScenes(w);
  game::RegisterPlayerTemplate(w);
  auto& net = engine::net::NetSystem::Of(w);
  net.RegisterSpawnable(std::string(game::kPlayerTemplatePath));
  net.onlineScene = "Map";
  net.autoCreatePlayer = false;
}

void BM_MapFrameClientWith50MovingNetworkedRemotes(benchmark::State& state) {
  engine::log::SetQuiet(true);
  auto serverStore = engine::PrefsStore::OpenInMemory();
  auto clientStore = engine::PrefsStore::OpenInMemory();
  engine::World server(3), client(7);
  game::ScopedPlayerPrefs serverPrefs(server, *serverStore);
  game::ScopedPlayerPrefs clientPrefs(client, *clientStore);
  InstallGame(server);
  InstallGame(client);
  engine::net::ConnectionConfig config;
  config.maxConnections = 4;
  auto& sn = engine::net::NetSystem::Of(server);
  auto& cn = engine::net::NetSystem::Of(client);
  if (!sn.StartServer(0, config, "127.0.0.1")) {
    state.SkipWithError("no server socket");
    return;
  }
  // The server loads its scene first (a scene load would take earlier spawns with it).
  for (int i = 0; i < 10; ++i) server.Frame(0.02f);
  const int remotes = static_cast<int>(state.range(0));
  const std::vector<Vec3>& points = game::city::TheCity().spawnPoints;
  std::vector<engine::Ref<game::SyncPlayer>> walkers;
  std::vector<Vec3> centres;
  for (int i = 0; i < remotes; ++i) {
    Vec3 c = points.empty() ? Vec3(100, 0, -100) : points[static_cast<size_t>(i) % points.size()];
    c += Vec3(2.0f * static_cast<float>(i / 8), 0, 2.0f * static_cast<float>(i % 8));
    engine::GameObject* p = sn.SpawnTemplate(std::string(game::kPlayerTemplatePath), c, engine::Quat(1, 0, 0, 0));
    if (!p) continue;
    walkers.push_back(p->GetComponent<game::SyncPlayer>());
    centres.push_back(c);
  }
  if (!cn.StartClient("127.0.0.1", sn.server().Port(), config)) {
    state.SkipWithError("no client");
    return;
  }
  float t = 0;
  auto serverFrame = [&] {
    t += 0.02f;
    for (size_t i = 0; i < walkers.size(); ++i) {
      game::SyncPlayer* w = walkers[i].Get();
      if (!w) continue;
      // About 2.5 m/s round a 3 m circle: a new position past the 0.2 m threshold every few frames.
      float a = t * 0.8f + static_cast<float>(i);
      Vec3 p = centres[i] + Vec3(3 * std::cos(a), 0, 3 * std::sin(a));
      if (engine::Distance(p, w->syncPos.value()) > 0.2f) w->syncPos = p;
      w->syncRot = std::fmod(a * engine::kRad2Deg + 90.0f, 360.0f);
    }
    server.Frame(0.02f);
  };
  // Join: scene load, spawns of every remote, then the local player of this client.
  for (int i = 0; i < 3000 && cn.ClientEntityIds().size() < walkers.size(); ++i) {
    serverFrame();
    client.Frame(0.02f);
  }
  if (cn.ClientEntityIds().size() < walkers.size()) {
    state.SkipWithError("the client did not receive every remote player");
    return;
  }
  engine::GameObject* local = client.Build([&] { return game::BuildPlayer(client, {false}); });
  PlaceNear(local, points, 0);
  auto* pc = local->GetComponent<game::PlayerController>();
  pc->AITest = true;
  pc->input = engine::Vec2(0.3f, 1);
  for (int i = 0; i < 50; ++i) {
    serverFrame();
    client.Frame(0.02f);
  }

  for (auto _ : state) {
    state.PauseTiming();
    serverFrame();
    state.ResumeTiming();
    client.Frame(0.02f);
  }
  state.counters["remotes"] = static_cast<double>(cn.ClientEntityIds().size());
  state.SetLabel("client frame, remotes walking in circles sent by a real server");
}
BENCHMARK(BM_MapFrameClientWith50MovingNetworkedRemotes)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
