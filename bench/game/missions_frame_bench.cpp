// One frame of the offline "Map" scene with the mission controller running and N enemies of all
// four levels fighting the local player: spread on a ring 4 to 22 units about them, so some
// chase and punch, some shoot, reload and look for cover. Game logic, animation and the physics
// step, reported in microseconds.
//   build-X/bin/missions_frame_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/visual/render_settings.h"
#include "game/character/player_controller.h"
#include "game/content/content.h"
#include "game/content/mission_content.h"
#include "game/content/player_template.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/mission_records.h"
#include "game/ui/ui_element.h"

namespace {

using engine::Vec3;

void BM_MapFrameWithEnemiesFightingThePlayer(benchmark::State& state) {
  engine::log::SetQuiet(true);
  engine::World world(11);
  auto store = engine::PrefsStore::OpenInMemory();
  game::ScopedPlayerPrefs prefs(world, *store);
  engine::PhysicsSystem::Of(world);
  engine::AnimationSystem::Install(world);
  engine::RenderSettings::Of(world).drawn = false;  // headless: what only shapes the picture rests
  game::RegisterScenes(world);
  game::RegisterPlayerTemplate(world);
  game::RegisterWeaponContent(world);
  game::RegisterMissionTemplates(world);
  world.LoadSceneNow(world.SceneIndex("Map"));

  // The player stands on an open street.
  const Vec3 stand(135, 0.1f, -200);
  engine::GameObject* player = world.Build([&] { return game::BuildPlayer(world, {false}); });
  player->transform().SetPosition(stand);
  auto* pc = player->GetComponent<game::PlayerController>();
  if (auto* hud = world.FindObjectOfType<game::UI_element>()) hud->SetLocalPlayer(pc);

  const int enemies = static_cast<int>(state.range(0));
  for (int i = 0; i < enemies; ++i) {
    const float a = 2 * engine::kPi * float(i) / float(std::max(enemies, 1));
    const float r = 4 + float(i % 4) * 6;
    const Vec3 at = stand + Vec3(r * std::cos(a), -0.1f, 0.35f * r * std::sin(a));  // along the street
    engine::GameObject* e = world.Instantiate(game::kEnemyTemplate, at, engine::LookRotation(stand - at));
    auto* ai = e->GetComponent<game::AIEnemy>();
    ai->AILevel = game::LevelAI(i % 4);
    ai->AIHP = 1 << 30;  // nobody dies during the run
  }
  for (int i = 0; i < 100; ++i) world.Frame(0.02f);  // settle: the fight is under way

  for (auto _ : state) world.Frame(0.02f);
  // What the enemies did, so a run shows the fight really went on.
  int shots = 0, punches = 0, reloads = 0;
  for (auto* ai : world.FindObjectsOfType<game::AIEnemy>()) {
    shots += ai->shotsFired();
    punches += ai->punchesThrown();
    reloads += ai->reloads();
  }
  state.counters["shots"] = shots;
  state.counters["punches"] = punches;
  state.counters["reloads"] = reloads;
  state.SetLabel("one 0.02 s frame with a physics step");
}
BENCHMARK(BM_MapFrameWithEnemiesFightingThePlayer)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
