/*
 * Checks a body built from named bones: its shape, its poses, and who controls the bones at a
 * given moment. Pose values go through PoseJoints to joint angles, which the figure writes to its
 * bones each frame while posing is on. The tests enter that path at different points: at the pose
 * itself, at the animator's parameters, at a hand goal, and at the ragdoll that takes the bones
 * over.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/visual/figure.h"
#include "engine/visual/shape_visual.h"

namespace {

using namespace engine;

TEST(Figure, BuildsNamedBonesThatCarryThings) {
  World w;
  GameObject* p = w.CreateObject("Player");
  auto* f = p->AddComponent<Figure>();
  for (int i = 0; i < kFigureBoneCount; ++i) {
    Transform* b = p->transform().FindDeep(FigureBoneName(FigureBone(i)));
    ASSERT_NE(b, nullptr) << FigureBoneName(FigureBone(i));
    EXPECT_EQ(b, f->bone(FigureBone(i)));
    EXPECT_NE(b->gameObject()->GetComponent<ShapeVisual>(), nullptr);
  }
  // Standing, the head is near 1.7 m and the feet near the ground.
  EXPECT_NEAR(f->bone(FigureBone::Head)->position().y, 1.48f, 0.1f);
  EXPECT_NEAR(f->bone(FigureBone::LeftFoot)->position().y, 0.1f, 0.1f);
}

TEST(Figure, PosesReadAsTheirActions) {
  FigurePose stand;
  FigurePose crouch;
  crouch.crouch = 1;
  EXPECT_LT(PoseJoints(crouch, 0).hipsHeight, PoseJoints(stand, 0).hipsHeight - 0.3f);

  FigurePose pistol;
  pistol.weapon = 1;
  pistol.aim = true;
  EXPECT_LT(PoseJoints(pistol, 0).euler[size_t(FigureBone::RightUpperArm)].x, -80) << "arm raised forward";

  FigurePose walk;
  walk.speed = 1;
  // The two phases are half a stride apart, so the same leg must be forward at one and back at the
  // other. Angles of opposite sign have a negative product, whichever comes first.
  float a = PoseJoints(walk, kPi * 0.5f).euler[size_t(FigureBone::LeftUpperLeg)].x;
  float b = PoseJoints(walk, kPi * 1.5f).euler[size_t(FigureBone::LeftUpperLeg)].x;
  EXPECT_LT(a * b, 0) << "the leg swings both ways over a stride";
}

TEST(Figure, RagdollLeavesTheBonesAlone) {
  World w;
  auto* f = w.CreateObject("Player")->AddComponent<Figure>();
  f->posing = false;
  Transform* arm = f->bone(FigureBone::LeftUpperArm);
  arm->SetLocalEulerAngles({0, 0, 90});
  // With posing off, a frame must leave the hand-set angle as it is. Once posing is back on, the
  // next frame overwrites it.
  w.Frame(0.02f);
  EXPECT_NEAR(arm->localEulerAngles().z, 90, 1e-3f);
  f->posing = true;
  w.Frame(0.02f);
  // DeltaAngle takes the shortest way round the circle, so an arm at 350 degrees counts as 100
  // away from 90, not 260.
  EXPECT_GT(std::abs(DeltaAngle(arm->localEulerAngles().z, 90)), 45);
}

}  // namespace

namespace {

TEST(Figure, TheAnimatorDrivesThePose) {
  World w;
  GameObject* p = w.CreateObject("Player");
  auto* anim = p->AddComponent<Animator>();
  auto* f = p->AddComponent<Figure>();
  anim->SetFloat("speedCrouch", 1.0f);
  anim->SetInteger("WeaponId", 1);
  anim->SetBool("Aim", true);
  w.Frame(0.02f);
  EXPECT_EQ(f->pose.crouch, 1);
  // The animator's speed is scaled on its way into the pose: 1 / 2.25 is about 0.444. The same
  // parameter also puts the figure into the crouch.
  EXPECT_NEAR(f->pose.speed, 1.0f / 2.25f, 1e-5f);
  EXPECT_TRUE(f->pose.aim);
  EXPECT_LT(f->bone(FigureBone::Hips)->localPosition().y, 0.7f);
}

TEST(Figure, HandsReachForTheirIkGoals) {
  World w;
  GameObject* p = w.CreateObject("Player");
  auto* anim = p->AddComponent<Animator>();
  auto* f = p->AddComponent<Figure>();
  Vec3 target(0.3f, 1.3f, 0.45f);  // in front of the right shoulder, within reach
  anim->SetIKPosition(AvatarIKGoal::RightHand, target);
  // Only the right hand gets a weight. The left hand must stay more than 0.3 away, which shows
  // that each goal moves its own arm.
  anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  w.Frame(0.02f);
  EXPECT_LT(Distance(f->bone(FigureBone::RightHand)->position(), target), 0.02f);
  EXPECT_GT(Distance(f->bone(FigureBone::LeftHand)->position(), target), 0.3f);
}

}  // namespace

#include "engine/physics/physics_system.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/physics/rigid_body.h"

namespace {

TEST(Figure, RagdollBodiesFallAndTheFigureLetsThem) {
  World w;
  PhysicsSystem::Of(w);
  GameObject* p = w.CreateObject("Player");
  p->transform().SetPosition({0, 5, 0});  // in the air, nothing below
  auto* f = p->AddComponent<Figure>();
  f->AddRagdollBodies();
  EXPECT_NE(f->bone(FigureBone::Hips)->gameObject()->GetComponent<RigidBody>(), nullptr);
  // Hands get no body of their own, so they follow the bone they hang from.
  EXPECT_EQ(f->bone(FigureBone::LeftHand)->gameObject()->GetComponent<RigidBody>(), nullptr);
  auto* ragdoll = p->AddComponent<RagdollSwitch>();
  w.Frame(0.02f);
  // Read after a frame with the ragdoll still off, so the drop is measured from the standing pose.
  float before = f->bone(FigureBone::Hips)->position().y;
  ragdoll->SetRagdoll(true);
  // 25 frames are half a second. Free fall at earth gravity covers about 1.2 m in that time, so a
  // drop of 0.5 leaves ample margin, while a figure that still posed its bones would stay where it
  // was.
  for (int i = 0; i < 25; ++i) w.Frame(0.02f);
  EXPECT_LT(f->bone(FigureBone::Hips)->position().y, before - 0.5f) << "the limbs fall under physics";
}

}  // namespace
