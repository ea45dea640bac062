// One frame of a scene with 2000 objects (each with a small component) and 200 running routines.
// Run: build/bin/bench_core
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

struct Spinner : Component {
  float angle = 0;
  void Update() override {
    angle += 90.0f * world().time().deltaTime;
    transform().SetLocalRotation(Euler(0, angle, 0));
  }
};

struct Ticker : Component {
  int ticks = 0;
  // Never finishes by itself, so the started routines still count when RoutineCount is read at the
  // end.
  Routine Tick() {
    for (;;) {
      co_await WaitForSeconds(0.05f);
      ++ticks;
      co_await NextFrame();
    }
  }
  void Start() override { StartCoroutine(Tick()); }
};

void BM_FrameWith2000ObjectsAnd200Routines(benchmark::State& state) {
  World world;
  for (int i = 0; i < 2000; ++i) {
    // Every tenth object is a root and the next nine are its children: 37 / 10 * 10 gives parent
    // 30. This relies on AllObjects keeping creation order in a world that held nothing before.
    GameObject* parent = i % 10 == 0 ? nullptr : world.AllObjects()[static_cast<size_t>(i / 10 * 10)].get();
    GameObject* o = world.CreateObject("Obj" + std::to_string(i), parent);
    o->transform().SetLocalPosition({float(i % 50), 0, float(i / 50)});
    o->AddComponent<Spinner>();
    if (i % 10 == 0) o->AddComponent<Ticker>();
  }
  // An untimed frame first, so that one-off work such as launching the 200 routines stays out of
  // the measurement.
  world.Frame(1.0f / 60);
  for (auto _ : state) {
    world.Frame(1.0f / 60);
  }
  state.counters["routines"] = static_cast<double>(world.RoutineCount());
}
BENCHMARK(BM_FrameWith2000ObjectsAnd200Routines)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
  World world;
  for (int i = 0; i < 2000; ++i) world.CreateObject("Obj" + std::to_string(i));
  // The last object created, so a search in creation order would pass 1999 others first.
  for (auto _ : state) benchmark::DoNotOptimize(world.Find("Obj1999"));
}
BENCHMARK(BM_FindByName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
