// The physics of a busy city block: 500 static buildings, 100 loose bodies, 50 people walking
// and 20 cars driving. Measures one frame with one fixed step (0.02 s) and ray casts against
// the city.
//
//   build/bin/physics_bench --benchmark_filter=. --benchmark_min_time=2s
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/wheel.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr float kBlock = 12.0f;  // grid spacing of the buildings

// Walks a circle with gravity, as the character does.
struct Walker : Component {
  float phase = 0;
  float vy = 0;
  void Update() override {
    auto* cc = gameObject()->GetComponent<CharacterController>();
    phase += kDt * 0.5f;
    vy = cc->isGrounded() ? -1.0f : vy - 12 * kDt;
    cc->Move(Vec3(std::sin(phase) * 4, vy, std::cos(phase) * 4) * kDt);
  }
};

// Drives with full throttle and a slow weave.
struct Driver : CarController {
  float t = 0;
  void GetInput(float& throttle, float& brake, float& steer, float& hand, float& clutch, bool& start,
                int& gear) override {
    CarController::GetInput(throttle, brake, steer, hand, clutch, start, gear);
    t += kDt;
    throttle = 1;
    steer = 0.5f * std::sin(t * 0.7f);
  }
};

void BuildCity(World& w) {
  log::SetQuiet(true);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1);
  GameObject* road = w.CreateObject("Road");
  road->transform().SetPosition({0, -0.5f, 0});
  road->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
  // 500 buildings on a 25 x 20 grid, streets between them.
  for (int i = 0; i < 500; ++i) {
    int gx = i % 25 - 12, gz = i / 25 - 10;
    float h = 6 + 30 * u(rng);
    GameObject* b = w.CreateObject("Building");
    b->transform().SetPosition({gx * kBlock, h / 2, gz * kBlock});
    b->AddComponent<BoxCollider>()->SetSize({7, h, 7});
  }
  // 100 loose bodies in the streets (crates and balls), some stacked and falling.
  for (int i = 0; i < 100; ++i) {
    GameObject* o = w.CreateObject("Crate");
    float x = (int(u(rng) * 24) - 12) * kBlock + kBlock / 2;
    float z = (int(u(rng) * 20) - 10) * kBlock + 2 * u(rng);
    o->transform().SetPosition({x, 0.5f + 3 * u(rng), z});
    if (i % 2) o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    else o->AddComponent<SphereCollider>()->SetRadius(0.4f);
    o->AddComponent<RigidBody>()->SetMass(20);
  }
  // 50 people walking in the streets.
  for (int i = 0; i < 50; ++i) {
    GameObject* p = w.CreateObject("Player");
    p->SetLayer(physics::layer::LocalPlayer);
    float x = (i % 10 - 5) * kBlock + kBlock / 2;
    float z = (i / 10 - 3) * kBlock + kBlock / 2;
    p->transform().SetPosition({x, 0.05f, z});
    auto* cc = p->AddComponent<CharacterController>();
    cc->SetRadius(0.3f);
    cc->SetHeight(1.8f);
    cc->SetCenter({0, 0.9f, 0});
    p->AddComponent<Walker>()->phase = float(i);
  }
  // 20 cars on the avenues.
  for (int i = 0; i < 20; ++i) {
    GameObject* car = w.CreateObject("Vehicle");
    car->SetLayer(physics::layer::Vehicle);
    car->transform().SetPosition({(i % 5 - 2) * 2 * kBlock + kBlock / 2, 0.05f, (i / 5 - 2) * 2 * kBlock});
    car->AddComponent<RigidBody>()->SetMass(1200);
    GameObject* shell = w.CreateObject("Body", car);
    shell->SetLayer(physics::layer::Vehicle);
    auto* box = shell->AddComponent<BoxCollider>();
    box->SetSize({1.7f, 0.7f, 4});
    box->SetCenter({0, 0.75f, 0});
    GameObject* wheels = w.CreateObject("Wheels", car);
    for (Vec3 h : {Vec3(-0.8f, 0.34f, 1.3f), Vec3(0.8f, 0.34f, 1.3f), Vec3(-0.8f, 0.34f, -1.3f), Vec3(0.8f, 0.34f, -1.3f)}) {
      GameObject* wo = w.CreateObject("Wheel", wheels);
      wo->transform().SetLocalPosition(h);
      w.CreateObject("Visual", wo);
      wo->AddComponent<Wheel>();
    }
    car->AddComponent<Drivetrain>();
    car->AddComponent<Axles>();
    car->AddComponent<Driver>();
    car->AddComponent<CarDynamics>()->controlMode = ControlMode::On;
  }
  for (int i = 0; i < 50; ++i) w.Frame(kDt);  // settle
}

// One frame of the game's physics: 50 capsule moves and one fixed step with 20 cars.
void BM_CityStep(benchmark::State& state) {
  World w;
  BuildCity(w);
  for (auto _ : state) w.Frame(kDt);
  state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CityStep)->Unit(benchmark::kMicrosecond);

// The same step without the scene: the Bullet world alone (bodies, contacts, vehicles).
void BM_CityStepWorldOnly(benchmark::State& state) {
  World w;
  BuildCity(w);
  physics::PhysicsWorld& pw = PhysicsSystem::Of(w).physics();
  for (auto _ : state) pw.Step(kDt);
}
BENCHMARK(BM_CityStepWorldOnly)->Unit(benchmark::kMicrosecond);

// Ray casts of the kinds the game makes: shots across the street (50 m) and ground probes from
// height 50 straight down.
void BM_CityRaycast(benchmark::State& state) {
  World w;
  BuildCity(w);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<std::pair<Vec3, Vec3>> rays(4096);
  for (size_t i = 0; i < rays.size(); ++i) {
    Vec3 o(u(rng) * 140, 1.5f, u(rng) * 120);
    Vec3 d = i % 2 ? glm::normalize(Vec3(u(rng), u(rng) * 0.1f, u(rng) + 0.001f)) : Vec3(0, -1, 0);
    if (i % 2 == 0) o.y = 50;
    rays[i] = {o, d};
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto& r = rays[i++ & 4095];
    RaycastHit hit;
    hits += Physics::Raycast(w, r.first, r.second, hit, r.second.y < 0 ? 60 : 50);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
}
BENCHMARK(BM_CityRaycast);

// The same rays straight on the Bullet world, without the scene's hit record.
void BM_CityRaycastWorldOnly(benchmark::State& state) {
  World w;
  BuildCity(w);
  physics::PhysicsWorld& pw = PhysicsSystem::Of(w).physics();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<std::pair<Vec3, Vec3>> rays(4096);
  for (size_t i = 0; i < rays.size(); ++i) {
    Vec3 o(u(rng) * 140, 1.5f, u(rng) * 120);
    Vec3 d = i % 2 ? glm::normalize(Vec3(u(rng), u(rng) * 0.1f, u(rng) + 0.001f)) : Vec3(0, -1, 0);
    if (i % 2 == 0) o.y = 50;
    rays[i] = {o, d};
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto& r = rays[i++ & 4095];
    hits += pw.Raycast(r.first, r.second, r.second.y < 0 ? 60 : 50).has_value();
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CityRaycastWorldOnly);

void BM_CityOverlapSphere(benchmark::State& state) {
  World w;
  BuildCity(w);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1);
  size_t found = 0;
  for (auto _ : state) {
    found += Physics::OverlapSphere(w, Vec3(u(rng) * 140, 1, u(rng) * 120), 5).size();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CityOverlapSphere);

}  // namespace

BENCHMARK_MAIN();
