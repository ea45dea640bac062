// The animator model: one-shot states, cross-fades, parameters and transitions, and the IK pass
// in the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// A person's controller in miniature: a base layer with a looping move blend, a one-shot hit and
// a crouch entered from a float; a fists layer and a weapon layer, the weapon layer with IK.
AnimatorController PersonController() {
  AnimatorController c;
  c.Float("speedPercent").Float("speedCrouch").Int("FightAttack").Bool("Aim").Trigger("Jump");
  // Layers are numbered in the order they are added, and the tests rely on it: 0 is the base, 1
  // the fists, 2 the weapon. The last argument turns on the IK pass, here for layers 0 and 2.
  AnimatorLayerDef& base = c.AddLayer("Base Layer", 1, true);
  // The first state of a layer is its default, to which a finished one-shot returns. The number is
  // the length in seconds and false means no looping; a state given neither loops with a length of
  // 1 s.
  base.State("Blend Move").State("PlayerHit", 0.5f, false).State("BlendCrouch").State("JumpUp", 0.25f, false);
  base.Transition({"Blend Move", "BlendCrouch", {{"speedCrouch", AnimatorCondition::Mode::Greater, 0.1f}}, 0});
  base.Transition({"BlendCrouch", "Blend Move", {{"speedCrouch", AnimatorCondition::Mode::Less, 0.1f}}, 0});
  // The empty source ties this transition to no named state; the trigger test uses it to leave
  // "Blend Move".
  base.Transition({"", "JumpUp", {{"Jump", AnimatorCondition::Mode::If, 0}}, 0});
  c.AddLayer("Fists", 0).State("FistIdle");
  c.AddLayer("Weapon", 0, true).State("RifleIdle").State("RifleShot", 0.25f, false);
  return c;
}

// GoogleTest builds a new fixture for each test, so parameters, weights and state times start
// afresh. Time moves only when a test calls Frames or world.Frame.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimationSystem::Install(world);
    body = world.CreateObject("Body");
    animator = body->AddComponent<Animator>(PersonController());
  }
  // The default step of 0.125 s is exact in binary, so two frames make exactly 0.25 s and states
  // end on the expected frame without rounding drift.
  void Frames(int n, float dt = 0.125f) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  World world;
  GameObject* body = nullptr;
  Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, OneShotStatePlaysToItsEndThenTheLayerReturnsToDefault) {
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));
  animator->Play("PlayerHit");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("PlayerHit"));
  Frames(2);  // 0.25 s of 0.5 s
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  animator->Play("PlayerHit");  // already playing: keeps its time
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // Reaches 0.5 s, the full length. The return to the default happens within that same frame, and
  // the default starts at time 0.
  Frames(2);
  AnimatorStateInfo now = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(now.name, "Blend Move");
  EXPECT_EQ(now.normalizedTime, 0);

  animator->speed = 2;  // twice as fast: done in half the time
  // At speed 2 a frame advances 0.25 s, so the 0.5 s state is half done after one frame and over
  // after the second.
  animator->Play("PlayerHit", 0, 0.0f);
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("PlayerHit"));
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));
}

TEST_F(AnimatorTest, LoopingStatesCountPlaysAndLayersFindTheirState) {
  Frames(12);  // 1.5 s of a 1 s loop
  // The time of a looping state is not wrapped: the whole part counts finished plays and 0.5 is
  // the position in the current one.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f);
  animator->Play("RifleShot");  // layer -1: the first layer that has it
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("RifleShot"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));
  EXPECT_TRUE(animator->IsCurrentState(2, "RifleShot"));
  EXPECT_FALSE(animator->IsCurrentState(0, "RifleShot"));
  EXPECT_FALSE(animator->IsCurrentState(7, "RifleShot"));  // no such layer
  // Two frames are the whole 0.25 s of "RifleShot", so the weapon layer falls back to its own
  // default.
  Frames(2);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("RifleIdle"));
}

TEST_F(AnimatorTest, UnknownStatesAndWrongParameterTypesAreRefusedWithAWarning) {
  // Has to exist before the calls whose warnings it is to catch.
  log::Capture capture;
  animator->Play("DrivingCarIdle");
  EXPECT_TRUE(capture.Contains("DrivingCarIdle"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));
  // A write of the wrong type is dropped, so the float keeps its initial 0. Reading an unknown
  // name gives 0 or false.
  animator->SetInteger("speedPercent", 3);
  EXPECT_TRUE(capture.Contains("speedPercent"));
  EXPECT_EQ(animator->GetFloat("speedPercent"), 0);
  EXPECT_EQ(animator->GetFloat("missing"), 0);
  EXPECT_FALSE(animator->GetBool("missing"));
  animator->SetInteger("WeaponId", 2);  // a new name becomes a parameter
  EXPECT_EQ(animator->GetInteger("WeaponId"), 2);
  // Once the state exists on the layer, the same Play call that was refused above succeeds.
  animator->AddState(0, "DrivingCarIdle");
  animator->Play("DrivingCarIdle");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("DrivingCarIdle"));
}

TEST_F(AnimatorTest, ParameterConditionsMoveBetweenStatesAndTriggersAreConsumed) {
  // 0.5 is above the 0.1 threshold and 0 is below it, so each change moves the base layer on the
  // next frame.
  animator->SetFloat("speedCrouch", 0.5f);
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("BlendCrouch"));
  animator->SetFloat("speedCrouch", 0);
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));

  animator->SetTrigger("Jump");
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("JumpUp"));
  // Taking the transition resets the trigger; were it still set, the layer would enter "JumpUp"
  // again after the return.
  EXPECT_FALSE(animator->GetTrigger("Jump"));
  Frames(2);  // one-shot over: back to the default, and the used trigger does not fire again
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));
}

TEST_F(AnimatorTest, CrossFadeKeepsTheOldStateCurrentUntilItCompletes) {
  animator->CrossFade("BlendCrouch", 0.25f);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blend Move"));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("BlendCrouch"));
  Frames(1);
  // One frame of 0.125 s is half of the 0.25 s fade.
  EXPECT_FLOAT_EQ(animator->transitionProgress(0), 0.5f);
  // With the parameter at 0, the transition back to "Blend Move" (below 0.1) would be open as soon
  // as the crouch became current.
  animator->SetFloat("speedCrouch", 1);  // keeps the crouch once it lands
  Frames(1);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("BlendCrouch"));
  // The new state's clock runs from the start of the fade, so it has already played 0.25 s of its
  // 1 s on arrival.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, LayerWeightsAndDampedFloats) {
  // Weights are limited to 1, so 7 is stored as 1. The base layer stays at 1 whatever is set, and
  // a layer that does not exist reads as 0.
  animator->SetLayerWeight(2, 0.25f);
  animator->SetLayerWeight(1, 7);
  animator->SetLayerWeight(0, 0);
  EXPECT_EQ(animator->GetLayerWeight(2), 0.25f);
  EXPECT_EQ(animator->GetLayerWeight(1), 1);
  EXPECT_EQ(animator->GetLayerWeight(0), 1);
  EXPECT_EQ(animator->GetLayerIndex("Weapon"), 2);
  EXPECT_EQ(animator->GetLayerWeight(9), 0);

  float last = 0;
  for (int i = 0; i < 20; ++i) {
    // With a damping time of 0.1 s and steps of 0.04 s, the value must rise on each call without
    // passing the target, and after 20 calls (0.8 s) lie within 0.01 of it.
    animator->SetFloat("speedPercent", 1, 0.1f, 0.04f);
    float v = animator->GetFloat("speedPercent");
    EXPECT_GT(v, last);
    EXPECT_LE(v, 1.0f);
    last = v;
  }
  EXPECT_NEAR(last, 1, 0.01);
}

namespace {

// Shared by all recorders, so that calls on different components land in one sequence; a test
// clears it before the frames it wants to judge.
std::vector<std::string> g_calls;

struct IkRecorder : Component {
  std::string tag;
  bool setHand = false;
  explicit IkRecorder(std::string t) : tag(std::move(t)) {}
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
  void OnAnimatorIK(int layer) override {
    g_calls.push_back(tag + ".IK" + std::to_string(layer));
    // The call is logged before this check, so a recorder that sets no goals still shows up in the
    // sequence.
    if (!setHand) return;
    Animator* a = gameObject()->GetComponent<Animator>();
    a->SetIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.75f);
    a->SetLookAtPosition({0, 0, 5});
    a->SetLookAtWeight(1);
  }
};

}  // namespace

TEST_F(AnimatorTest, IkPassRunsPerIkLayerBetweenUpdateAndLateUpdate) {
  g_calls.clear();
  auto* a = body->AddComponent<IkRecorder>("a");
  body->AddComponent<IkRecorder>("b");
  auto* off = body->AddComponent<IkRecorder>("off");
  off->SetEnabled(false);
  a->setHand = true;
  world.Frame(0.02f);
  // Each phase finishes for all recorders, in the order they were added, before the next begins,
  // and the IK pass goes layer by layer. There is no IK1 because the fists layer has no IK pass,
  // and no entry for the disabled recorder.
  const std::vector<std::string> expected = {"a.Update", "b.Update", "a.IK0", "b.IK0", "a.IK2",
                                             "b.IK2", "a.LateUpdate", "b.LateUpdate"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::RightHand), Vec3(1, 2, 3));
  EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.75f);
  EXPECT_EQ(animator->lookAt().weight, 1);

  a->setHand = false;  // nobody sets the goals this frame: they are no longer applied
  world.Frame(0.02f);
  EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0);
  EXPECT_EQ(animator->lookAt().weight, 0);

  animator->SetEnabled(false);  // a disabled animator neither advances nor runs the IK pass
  g_calls.clear();
  float t = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  world.Frame(0.02f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
  // The recorders themselves are still enabled, so their updates go on; only the IK calls, which
  // depend on the animator, disappear.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}
