/*
 * Checks how long particles live and how the fixed store of skid marks is reused. Most effect
 * tests call Simulate directly, which gives exact control over time; the one on self-removal runs
 * world frames, because the object has to leave the world.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/skid_marks.h"

namespace {

using namespace engine;

TEST(ParticleEffect, BurstLivesItsLifetimeThenTheEffectEnds) {
  World w;
  auto* fx = w.CreateObject("Sparks")->AddComponent<ParticleEffect>();
  fx->burst = 12;
  fx->lifetime = 0.5f;
  fx->Play();
  EXPECT_EQ(fx->particles().size(), 12u);
  for (int i = 0; i < 30; ++i) fx->Simulate(0.02f);  // 0.6 s: past every lifetime, emission over
  EXPECT_FALSE(fx->isPlaying() && fx->duration < 0.6f);
  for (int i = 0; i < 30; ++i) fx->Simulate(0.02f);
  EXPECT_TRUE(fx->particles().empty());
  EXPECT_FALSE(fx->isAlive());
}

TEST(ParticleEffect, SameSeedSameSparks) {
  World a, b;
  auto make = [](World& w) {
    auto* fx = w.CreateObject("Sparks")->AddComponent<ParticleEffect>();
    fx->Play();
    for (int i = 0; i < 10; ++i) fx->Simulate(0.02f);
    return fx->particles();
  };
  auto pa = make(a), pb = make(b);
  ASSERT_EQ(pa.size(), pb.size());
  // Positions are compared exactly, since two effects with the same settings and steps must draw
  // the same random numbers even in separate worlds.
  for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].position, pb[i].position);
}

TEST(ParticleEffect, LoopingRateEmitsAndStopLetsThemFinish) {
  World w;
  auto* fx = w.CreateObject("Smoke")->AddComponent<ParticleEffect>();
  fx->playOnAwake = false;
  fx->loop = true;
  // With no burst and a lifetime of 10 s, every live particle comes from the rate and none dies
  // during the test. One second at 50 per second gives 50, with one either way for rounding in the
  // summed time steps.
  fx->burst = 0;
  fx->rate = 50;
  fx->lifetime = 10;
  fx->Play();
  for (int i = 0; i < 50; ++i) fx->Simulate(0.02f);  // one second
  EXPECT_NEAR(double(fx->particles().size()), 50, 1);
  fx->Stop();
  size_t n = fx->particles().size();
  fx->Simulate(0.02f);
  EXPECT_EQ(fx->particles().size(), n);
}

TEST(ParticleEffect, DestroyWhenDoneRemovesTheObject) {
  World w;
  GameObject* o = w.CreateObject("Blast");
  auto* fx = o->AddComponent<ParticleEffect>();
  fx->destroyWhenDone = true;
  fx->lifetime = 0.1f;
  fx->duration = 0.1f;
  for (int i = 0; i < 20; ++i) w.Frame(0.02f);
  EXPECT_EQ(w.Find("Blast"), nullptr);
}

TEST(SkidMarks, StripsJoinAndTheRingOverwritesTheOldest) {
  World w;
  auto* sm = w.CreateObject("Skidmarks")->AddComponent<SkidMarks>();
  sm->maxMarks = 4;
  EXPECT_EQ(sm->AddSkidMark({0, 0, 0}, kUp, 0, -1), -1) << "no intensity, no mark";
  int a = sm->AddSkidMark({0, 0, 0}, kUp, 1, -1);
  int b = sm->AddSkidMark({0, 0, 1}, kUp, 1, a);
  EXPECT_EQ(sm->marks()[size_t(b)].previous, a);
  // The strip runs along z on level ground, so its width lies along x. Either sign will do.
  EXPECT_NEAR(std::abs(sm->marks()[size_t(b)].sideways.x), 1, 1e-5f);
  sm->AddSkidMark({0, 0, 2}, kUp, 1, b);
  // The 2 is the index of the mark added just above, after a = 0 and b = 1. This fourth mark fills
  // the store, so the next one has to take slot 0.
  sm->AddSkidMark({0, 0, 3}, kUp, 1, 2);
  int e = sm->AddSkidMark({5, 0, 5}, kUp, 1, -1);  // overwrites mark 0
  EXPECT_EQ(e, 0);
  EXPECT_EQ(sm->marks().size(), 4u);
  EXPECT_EQ(sm->marks()[size_t(b)].previous, -1) << "its predecessor is gone";
}

TEST(SkidMarks, AFarJumpStartsANewStrip) {
  World w;
  auto* sm = w.CreateObject("Skidmarks")->AddComponent<SkidMarks>();
  int a = sm->AddSkidMark({0, 0, 0}, kUp, 1, -1);
  int b = sm->AddSkidMark({0, 0, 50}, kUp, 1, a);  // a respawned car, not a slide
  // -1 means no predecessor, so no strip is drawn across the gap of 50.
  EXPECT_EQ(sm->marks()[size_t(b)].previous, -1);
}

}  // namespace
