// The third-person camera on the Map scene's rig: pitch limits, the wall test, the aim zoom and
// the swing-back behind a car.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/joystick.h"
#include "game/character/button_input.h"
#include "game/character/camera_behaviour.h"
#include "game/character/player_controller.h"
#include "game/content/map_scene.h"

namespace {

using engine::Vec3;
using game::CameraBehaviour;

// The world owns the objects behind these raw pointers, so they are valid just as long as the
// fixture. The stick and the gas button hang under the rig, while the person is a separate object
// that the fixture links by PointCam alone.
struct Rig : ::testing::Test {
  engine::World world;
  CameraBehaviour* cam = nullptr;
  engine::GameObject* person = nullptr;
  engine::GameObject* pointCam = nullptr;
  engine::Joystick* stick = nullptr;
  game::ButtonInput* gas = nullptr;

  void SetUp() override {
    engine::GameObject* rig = game::BuildCameraRig(world);
    cam = rig->GetComponent<CameraBehaviour>();
    stick = world.CreateObject("RotationJoystick", rig)->AddComponent<engine::Joystick>();
    gas = world.CreateObject("ButtonGas", rig)->AddComponent<game::ButtonInput>();
    person = world.CreateObject("Player 1");
    person->transform().SetPosition(Vec3(0, 50, 0));  // far above anything the test builds
    pointCam = world.CreateObject("PointCam", person);
    pointCam->transform().SetLocalPosition(Vec3(0, 1.2f, 0));
    cam->PointCam = pointCam;
  }
  void Frames(int n) {
    // A step is 0.02 s, so 50 frames make one second.
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
  engine::Transform& Camera() { return cam->cam->transform(); }
  game::PlayerController* AddCharacter() {
    auto* pc = person->AddComponent<game::PlayerController>();
    pc->SetEnabled(false);  // only its fields are read here
    return pc;
  }
};

TEST_F(Rig, PitchStaysWithinItsLimitsHoweverLongTheStickIsHeld) {
  stick->SetDeflection({0, 1});  // forward on the stick pitches down
  Frames(100);
  EXPECT_FLOAT_EQ(cam->camAngleZ, -30);
  // DeltaAngle compares signed differences, so a pitch read back as 330 still counts as -30.
  EXPECT_NEAR(engine::DeltaAngle(0, cam->camPivot[1]->transform().localEulerAngles().x), -30, 1e-3f);
  stick->SetDeflection({0, -1});
  Frames(100);
  EXPECT_FLOAT_EQ(cam->camAngleZ, 30);
  stick->SetDeflection({1, 0});
  Frames(10);
  EXPECT_FLOAT_EQ(cam->camAngleX, 30);  // 3 degrees a frame at full deflection
  EXPECT_FLOAT_EQ(cam->camAngleZ, 30);
}

TEST_F(Rig, AWallHalfAMetreBehindThePivotPutsTheCameraAtMinusPointTwoAtOnce) {
  Frames(120);  // the distance eases out to 2
  ASSERT_FLOAT_EQ(cam->maxDistance, 2);
  EXPECT_NEAR(Camera().localPosition().z, -2, 0.01f);
  const Vec3 pivot = cam->camPivot[0]->transform().position();
  engine::GameObject* wall = world.CreateObject("Wall");
  // The box is 1 deep, so its centre goes half a depth beyond the wanted gap: 0.5 + 0.5 = 1 behind
  // the pivot.
  wall->transform().SetPosition(pivot + Vec3(0, 0, -0.5f - 0.5f));  // front face 0.5 behind
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(10, 10, 1));
  Frames(1);
  // A gap of 0.5 leaves the camera at 0.2, and the sideways offset, 0.5 in the open, goes to 0.
  // One frame must be enough, or the camera would be seen inside the wall.
  EXPECT_NEAR(Camera().localPosition().z, -0.2f, 1e-3f);
  EXPECT_NEAR(Camera().localPosition().x, 0, 1e-4f);
  EXPECT_NEAR(cam->currentCamDistance, 0.5f, 1e-3f);
  world.Destroy(wall);
  Frames(1);
  // After one free frame the camera must still be less than 1.5 back; the further 60 frames, 1.2
  // s, bring it to 2.
  EXPECT_GT(Camera().localPosition().z, -2 + 0.5f);  // no wall: eases back, not a jump
  Frames(60);
  EXPECT_NEAR(Camera().localPosition().z, -2, 0.01f);
  EXPECT_NEAR(Camera().localPosition().x, 0.5f, 0.01f);
}

TEST_F(Rig, APistolOnlyLiftsTheRigARifleAlsoZoomsIn) {
  game::PlayerController* pc = AddCharacter();
  Frames(120);
  pc->TakesAim = true;
  pc->IDWeapon = 1;
  Frames(60);
  EXPECT_FLOAT_EQ(cam->cameraOffsetTemp.y, 0.35f);
  EXPECT_FLOAT_EQ(cam->maxDistance, 2);
  pc->IDWeapon = 4;
  Frames(60);
  EXPECT_FLOAT_EQ(cam->maxDistance, 0.6f);
  pc->TakesAim = false;
  Frames(60);
  EXPECT_FLOAT_EQ(cam->maxDistance, 2);
  EXPECT_FLOAT_EQ(cam->cameraOffsetTemp.y, 1.5f);
  // PointCam is 1.2 above a person at 50, so the rig ends at 51.2 + 1.5 = 52.7.
  EXPECT_NEAR(cam->transform().position().y, pointCam->transform().position().y + 1.5f, 1e-4f);
}

TEST_F(Rig, InACarTheCameraFollowsTheHeadingUntilTurnedByHandAndAgainAfterTheThrottle) {
  cam->CarCamera = true;
  person->transform().SetRotation(engine::Euler(0, 90, 0));
  Frames(200);
  EXPECT_NEAR(engine::DeltaAngle(cam->camAngleX, 90), 0, 0.5f);
  EXPECT_FLOAT_EQ(cam->maxDistance, 5);
  stick->SetDeflection({-1, 0});
  Frames(5);
  stick->SetDeflection({0, 0});
  // Read after the stick is back at zero, so the next 50 frames, one second, must not move the yaw
  // at all.
  const float turned = cam->camAngleX;
  Frames(50);
  EXPECT_FLOAT_EQ(cam->camAngleX, turned);  // no swing-back after a hand turn
  // No pointer-up follows, so the throttle stays held for all 200 frames while the yaw returns to
  // 90.
  gas->OnPointerDown();
  Frames(200);
  EXPECT_NEAR(engine::DeltaAngle(cam->camAngleX, 90), 0, 0.5f);
}

}  // namespace
