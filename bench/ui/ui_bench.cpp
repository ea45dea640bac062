// The UI model's per-frame costs on a HUD-sized tree: 12 panels of 25 controls (about 600
// graphics with their labels), three levels deep.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/app/ui_automation.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_query.h"

using namespace engine;

namespace {

struct Hud {
  World world;
  EventSystem* events;
  UiAutomation* automation;
  Hud() {
    world.input().SetScreenSize({1920, 1080});
    events = &EventSystem::Install(world);
    automation = &UiAutomation::Of(world);
    GameObject* canvas = ui::CreateCanvas(world, "Canvas");
    for (int p = 0; p < 12; ++p) {
      GameObject* panel = ui::CreatePanel(world, "Panel" + std::to_string(p), canvas);
      for (int i = 0; i < 25; ++i) {
        Button* b = ui::CreateButton(world, "Button" + std::to_string(p) + "_" + std::to_string(i), panel, "label");
        ui::Rect(b->gameObject())->Place({0, 0}, {40, 24}, {float(i % 5) * 50, float(p * 5 + i / 5) * 12}, {0, 0});
        b->onClick.AddListener([] {});
      }
    }
  }
};

void BM_DrawList(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) benchmark::DoNotOptimize(DrawList(hud.world));
}
BENCHMARK(BM_DrawList);

// What a renderer needs each frame: every graphic with its rectangle, clip and alpha.
void BM_CollectUi(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) benchmark::DoNotOptimize(CollectUi(hud.world));
}
BENCHMARK(BM_CollectUi);

// The same asked graphic by graphic (each rectangle worked out from the root again).
void BM_DrawListThenEachRect(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) {
    for (Graphic* g : DrawList(hud.world)) benchmark::DoNotOptimize(g->screenRect());
  }
}
BENCHMARK(BM_DrawListThenEachRect);

void BM_RaycastMiss(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) benchmark::DoNotOptimize(Raycast(hud.world, {1900, 1000}));
}
BENCHMARK(BM_RaycastMiss);

void BM_TapAndClick(benchmark::State& state) {
  Hud hud;
  Vec2 p = ScreenRectOf(hud.world.Find("Button0_0")).center();
  for (auto _ : state) benchmark::DoNotOptimize(hud.events->Tap(p));
}
BENCHMARK(BM_TapAndClick);

void BM_PressByName(benchmark::State& state) {
  Hud hud;
  log::SetQuiet(true);
  for (auto _ : state) benchmark::DoNotOptimize(hud.automation->Press("Button11_24"));
}
BENCHMARK(BM_PressByName);

void BM_FrameWithIdlePointer(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) {
    hud.world.input().BeginFrame();
    hud.world.Frame(0.016f);
  }
}
BENCHMARK(BM_FrameWithIdlePointer);

}  // namespace

BENCHMARK_MAIN();
