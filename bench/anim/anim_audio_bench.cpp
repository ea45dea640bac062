// Per-frame cost of the animation pass and the mixer record for a full server's worth of
// people: 50 animators with three layers (IK on two) and 50 sources with a looping engine sound
// and one-shots.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Ignores its int argument, so each call sets the same right-hand target at full weight.
// GetComponent must find an Animator on the same object, which BM_AnimateFiftyPeople adds first.
struct Aimer : Component {
  void OnAnimatorIK(int) override {
    Animator* a = gameObject()->GetComponent<Animator>();
    a->SetIKPosition(AvatarIKGoal::RightHand, {1, 1, 1});
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  }
};

void BM_AnimateFiftyPeople(benchmark::State& state) {
  World world;
  AnimationSystem::Install(world);
  AnimatorController c;
  c.Float("speedPercent").Float("speedCrouch").Int("WeaponId").Bool("Aim");
  c.AddLayer("Base Layer", 1, true).State("Blend Move").State("PlayerHit", 0.5f, false).State("BlendCrouch")
      .Transition({"Blend Move", "BlendCrouch", {{"speedCrouch", AnimatorCondition::Mode::Greater, 0.1f}}, 0});
  c.AddLayer("Fists", 0).State("FistIdle");
  c.AddLayer("Weapon", 0, true).State("RifleIdle").State("RifleShot", 0.25f, false);
  for (int i = 0; i < 50; ++i) {
    GameObject* o = world.CreateObject("Player " + std::to_string(i));
    o->AddComponent<Animator>(c);
    o->AddComponent<Aimer>();
  }
  // Only this loop is timed, and one iteration covers all fifty animators: 500 us reported is 10
  // us a person. The fixed step keeps the simulated time per frame the same on any machine.
  for (auto _ : state) world.Frame(0.016f);
}
BENCHMARK(BM_AnimateFiftyPeople);

void BM_MixFiftySources(benchmark::State& state) {
  World world;
  AudioSystem& mixer = AudioSystem::Install(world);
  auto engine = RegisterAudioClip(world.resources(), "Sound/Engine", 2);
  auto step = RegisterAudioClip(world.resources(), "Sound/Player/SndMove", 0.3f);
  for (int i = 0; i < 50; ++i) {
    GameObject* o = world.CreateObject("Vehicle " + std::to_string(i));
    auto* s = o->AddComponent<AudioSource>();
    s->clip = engine;
    s->loop = true;
    s->spatialBlend = 1;
    s->Play();
  }
  auto sources = world.FindObjectsOfType<AudioSource>();
  int n = 0;
  for (auto _ : state) {
    // Gives one source per frame a one-shot, in turn: frames 0 to 49 reach sources 0 to 49, and
    // frame 50 starts again at 0.
    sources[n++ % sources.size()]->PlayOneShot(step);
    world.Frame(0.016f);
    // Mix runs after the frame in which the one-shot was played; DoNotOptimize keeps its result
    // from being discarded as unused.
    benchmark::DoNotOptimize(mixer.Mix(world));
  }
}
BENCHMARK(BM_MixFiftySources);

}  // namespace

BENCHMARK_MAIN();
