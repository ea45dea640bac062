// One frame of the "Map" scene with the local player walking and 50 remote player copies standing
// about the spawn points (their characters off, as on a client). Reported in microseconds.
//   build-X/bin/person_frame_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/character/controller_button.h"
#include "game/character/player_controller.h"
#include "game/content/city_layout.h"
#include "game/content/content.h"
#include "game/content/player_template.h"
#include "game/foundation/player_prefs.h"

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

}  // namespace

BENCHMARK_MAIN();
