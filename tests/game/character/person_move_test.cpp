// Walking, jumping, crouching, lowering a raised weapon by a tap, and vehicles within reach.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/character/person_fixture.h"

namespace game::test {
namespace {

using engine::Vec2;
using engine::Vec3;

// The stick is pushed straight up, so any travel along +x comes from the camera's yaw of 90
// degrees and not from the stick's own direction.
TEST(Walk, RunsRelativeToTheCameraYaw) {
  PersonWorld w;
  w.SetCamera(Vec3(0, 1.5f, -2), 0, 90);  // camera looks along +x
  PlayerController* pc = w.SpawnPlayer();
  w.moveStick->SetDeflection(Vec2(0, 1));
  w.StepSeconds(2);
  Vec3 p = w.player->transform().position();
  // Two seconds at full speed would give 12, so a bound of 6 leaves ample room for speeding up and
  // turning.
  EXPECT_GT(p.x, 6);  // about 6 m/s once up to speed
  EXPECT_LT(std::fabs(p.z), 1.0f);  // only while the body turned toward the camera's heading
  EXPECT_NEAR(w.player->transform().eulerAngles().y, 90, 0.5f);
  EXPECT_NEAR(pc->currentSpeed, 6, 0.2f);
  // A share of the full running speed: 1 at about 6 m/s.
  EXPECT_NEAR(pc->AnimGetFloat("speedPercent"), 1, 0.05f);
}

struct JumpCase {
  const char* name;
  float run;  // joystick forward deflection before the jump
  float bend;
};

class Jump : public ::testing::TestWithParam<JumpCase> {};

// One jump is followed from the press to the landing. The button flag stays set while in the air,
// and the character clears it on landing, which is what ends the loop below.
TEST_P(Jump, BendFollowsTheRunSpeedAndLandingReleasesTheButton) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer();
  w.moveStick->SetDeflection(Vec2(0, GetParam().run));
  // A second is enough to reach running speed, so the bend is read from a settled run: 0.1 when
  // standing, 1 at full speed.
  w.StepSeconds(1);
  w.buttons->JumpKey = true;
  w.Step();
  EXPECT_FLOAT_EQ(pc->AnimGetFloat("BendJump"), GetParam().bend);
  EXPECT_TRUE(pc->Airborne());
  float peak = 0;
  // Stops after 100 frames, 2 s, so a jump that fails to land fails the check below instead of
  // hanging the test.
  for (int i = 0; i < 100 && w.buttons->JumpKey; ++i) {
    w.Step();
    peak = std::max(peak, w.player->transform().position().y);
  }
  EXPECT_FALSE(w.buttons->JumpKey);
  // The height is sampled once a frame, so the highest sample can miss the true peak slightly.
  EXPECT_NEAR(peak, 0.5f, 0.08f);  // jumpHeight
  EXPECT_EQ(pc->AnimGetFloat("BendJump"), 0);
  // Landing must also give back the starting walk limit, or the player would stay slowed after a
  // jump.
  EXPECT_EQ(pc->MaxWalkSpeed, pc->walkSpeedStart);
}

INSTANTIATE_TEST_SUITE_P(Runs, Jump,
                         ::testing::Values(JumpCase{"Standing", 0, 0.1f}, JumpCase{"Running", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The jump flag is set once, while crouched, and is not set again. The leap in the first frame
// after standing up therefore shows that the press was kept and not dropped.
TEST(Crouch, ShrinksTheCapsuleAndAJumpPressedMeanwhileWaitsForTheStand) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->CrouchKey = true;
  w.Step();
  EXPECT_EQ(pc->MaxWalkSpeed, 2);
  EXPECT_TRUE(pc->Crouched());
  w.buttons->JumpKey = true;
  // Half a second crouched with the jump pending; the player must stay on the ground throughout.
  w.StepSeconds(0.5f);
  EXPECT_FALSE(pc->Airborne());
  w.buttons->CrouchKey = false;
  w.Step();
  EXPECT_EQ(pc->MaxWalkSpeed, pc->walkSpeedStart);
  EXPECT_TRUE(pc->Airborne());
}

// Presses and releases the primary pointer at two screen points in two frames.
void Tap(PersonWorld& w, Vec2 down, Vec2 up) {
  // The press and the release fall in different frames, each opened by BeginFrame, with the
  // pointer moved first so that the button event happens at the intended point. The last
  // BeginFrame opens a fresh input frame, so later steps do not start from the release.
  engine::Input& in = w.world.input();
  in.BeginFrame();
  in.MovePointer(down);
  in.Press("Mouse0");
  w.Step();
  in.BeginFrame();
  in.MovePointer(up);
  in.Release("Mouse0");
  w.Step();
  in.BeginFrame();
}

// Screen points of the press and the release, and whether the raised weapon should come down.
struct TapCase {
  const char* name;
  Vec2 down, up;
  bool lowers;
};

class TapToLower : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapToLower, OnlyAShortTapLeftOfTheRightQuarter) {
  PersonWorld w;
  w.RegisterWeapon(TestWeapon{0, 1, 20, 0.2f, 1.5f, 12});
  w.Carry(0, 1, 35);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  // With a weapon in hand, one frame of Punch raises it to aim. The aim stays up after the button
  // is released, which is the state the tap has to end.
  w.buttons->PunchKey = true;
  w.Step();
  w.buttons->PunchKey = false;
  ASSERT_TRUE(pc->TakesAim);
  // The jump button is hidden while aiming and comes back when the weapon is lowered, so its
  // visibility must be the opposite of TakesAim.
  EXPECT_FALSE(w.jump->activeSelf());
  Tap(w, GetParam().down, GetParam().up);
  EXPECT_EQ(pc->TakesAim, !GetParam().lowers);
  EXPECT_EQ(w.jump->activeSelf(), GetParam().lowers);
}

// A shift of 5 between press and release still counts as a tap and a shift of 11 is a drag. The
// right quarter case does not move at all, so it is refused for its place alone.
INSTANTIATE_TEST_SUITE_P(Taps, TapToLower,
                         ::testing::Values(TapCase{"ShortTap", Vec2(300, 300), Vec2(305, 300), true},
                                           TapCase{"RightQuarter", Vec2(1000, 300), Vec2(1000, 300), false},
                                           TapCase{"Drag", Vec2(300, 300), Vec2(311, 300), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Marks an object as a vehicle for FakeSwitch, which finds it by this component type.
class FakeCar : public engine::Component {
 public:
  bool destroyed = false;
};

// Sits on the camera rig in place of the real vehicle switch. It records who entered and how often
// someone left, and inVehicle tells the character which of the two the next press of the use
// button means.
class FakeSwitch : public engine::Component, public VehicleSwitchLink {
 public:
  bool inVehicle = false;
  std::string enteredBy;
  int leaves = 0;
  bool VehicleUse() const override { return inVehicle; }
  engine::Component* NetworkedVehicle(engine::GameObject* vehicle) const override {
    // Looks on the root, so a collider on a part of the vehicle leads to the same car.
    return vehicle->transform().root()->gameObject()->GetComponent<FakeCar>();
  }
  // The cast holds because the components handed out by NetworkedVehicle are FakeCars; car must
  // not be null.
  bool VehicleDestroyed(engine::Component* car) const override { return static_cast<FakeCar*>(car)->destroyed; }
  void EnterVehicle(engine::GameObject*, engine::Component*, const std::string& name) override {
    enteredBy = name;
    inVehicle = true;
  }
  void LeaveVehicle(engine::Component*) override {
    ++leaves;
    inVehicle = false;
  }
  void SetControllerButton(engine::Component* b) override { buttons = b; }
  engine::Transform* PointRigthHand() const override { return nullptr; }
  engine::Transform* PointLeftHand() const override { return nullptr; }
  // Set by the character through SetControllerButton. A second character that registered its own
  // buttons would replace the first, which the RemoteCopy test looks for.
  engine::Component* buttons = nullptr;
};

TEST(Vehicle, WithinReachShowsTheUseButtonAndEnteringPutsTheWeaponAway) {
  PersonWorld w;
  auto* vs = w.rig->AddComponent<FakeSwitch>();
  w.RegisterWeapon(TestWeapon{0, 1, 20, 0.2f, 1.5f, 12});
  w.Carry(0, 1, 35);
  // Stands on the ground, with its near side at x = 1.25 from a player at the origin.
  engine::GameObject* car = w.StaticBox("Vehicle 4", Vec3(2, 0.75f, 0), Vec3(1.5f, 1.5f, 3));
  car->SetLayer(9);
  car->AddComponent<FakeCar>();
  PlayerController* pc = w.SpawnPlayer();
  EXPECT_EQ(vs->buttons, w.buttons);
  w.buttons->SelectWeapon = true;
  w.Step();
  ASSERT_EQ(pc->IDWeapon, 1);
  w.Step(2);
  EXPECT_EQ(pc->VehicleObj.Get(), car);
  EXPECT_TRUE(w.vehicleUse->activeSelf());

  // One press enters the vehicle and uses up the flag. The weapon goes away, slot 1 to slot 0, and
  // the old slot is kept in IDWeaponTemp.
  w.buttons->VehileUse = true;
  w.Step();
  EXPECT_EQ(vs->enteredBy, "Player 1");
  EXPECT_EQ(pc->IDWeapon, 0);
  EXPECT_EQ(pc->IDWeaponTemp, 1);
  EXPECT_FALSE(w.buttons->VehileUse);

  // The same button now leaves, since the switch reports the player as inside.
  w.buttons->VehileUse = true;
  w.Step();
  EXPECT_EQ(vs->leaves, 1);
}

// The wreck is still found and kept in VehicleObj; it is the use button that must stay hidden.
TEST(Vehicle, ADestroyedOneNeverShowsTheUseButton) {
  PersonWorld w;
  w.rig->AddComponent<FakeSwitch>();
  engine::GameObject* car = w.StaticBox("Vehicle 4", Vec3(2, 0.75f, 0), Vec3(1.5f, 1.5f, 3));
  car->SetLayer(9);
  car->AddComponent<FakeCar>()->destroyed = true;
  PlayerController* pc = w.SpawnPlayer();
  w.Step(3);
  EXPECT_EQ(pc->VehicleObj.Get(), car);
  EXPECT_FALSE(w.vehicleUse->activeSelf());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// What the networked player does on another device's copy: the character and its buttons go off
// in its Start, which runs after the character's own Start.
class SwitchOffAtStart : public engine::Component {
 public:
  void Start() override {
    gameObject()->GetComponent<PlayerController>()->SetEnabled(false);
    gameObject()->GetComponent<ControllerButton>()->SetEnabled(false);
  }
};

// The local player's HUD text and registered buttons are set first. The remote copy then starts in
// the same world, and neither may change, although the copy looks up the same objects.
TEST(RemoteCopy, SwitchedOffAtStartLeavesTheHudAndTheVehicleSwitchToTheLocalPlayer) {
  PersonWorld w;
  auto* vs = w.rig->AddComponent<FakeSwitch>();
  w.RegisterWeapon(TestWeapon{0, 1, 20, 0.2f, 1.5f, 12});
  w.Carry(0, 1, 35);
  PlayerController* pc = w.SpawnPlayer();
  w.buttons->SelectWeapon = true;
  w.Step();
  ASSERT_EQ(w.rounds->text, "12/35");

  // Another device's player: its networked player switches the character off during start-up.
  engine::GameObject* remote = w.world.Build([&] {
    engine::GameObject* r = BuildPlayer(w.world, PlayerBuildOptions{false});
    r->AddComponent<SwitchOffAtStart>();
    return r;
  });
  remote->transform().SetPosition(engine::Vec3(5, 0, 5));
  w.Step(3);
  EXPECT_EQ(w.rounds->text, "12/35");
  EXPECT_EQ(vs->buttons, w.buttons);
  (void)pc;
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// With airControlPercent at 0, the speed and heading at take-off must hold even when the stick is
// turned hard to the side.
TEST(Jump, WithoutAirControlSpeedAndHeadingHoldInTheAir) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer();
  ASSERT_EQ(pc->airControlPercent, 0);
  w.moveStick->SetDeflection(engine::Vec2(0, 1));
  w.StepSeconds(1);
  w.buttons->JumpKey = true;
  w.Step();
  ASSERT_TRUE(pc->Airborne());
  float speed = pc->currentSpeed;
  float yaw = w.player->transform().eulerAngles().y;
  w.moveStick->SetDeflection(engine::Vec2(1, 0));  // hard right in the air
  // Five frames are a tenth of a second, short enough to still be in the air. The check after it
  // guards that, since on the ground the stick would take effect again.
  w.Step(5);
  ASSERT_TRUE(pc->Airborne());
  EXPECT_NEAR(pc->currentSpeed, speed, 0.05f);
  EXPECT_NEAR(w.player->transform().eulerAngles().y, yaw, 0.01f);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST(Vehicle, WalkingMoreThanThreeAwayForgetsItAndHidesTheUseButton) {
  PersonWorld w;
  w.rig->AddComponent<FakeSwitch>();
  engine::GameObject* car = w.StaticBox("Vehicle 4", engine::Vec3(2, 0.75f, 0), engine::Vec3(1.5f, 1.5f, 3));
  car->SetLayer(9);
  car->AddComponent<FakeCar>();
  PlayerController* pc = w.SpawnPlayer();
  w.Step(2);
  ASSERT_TRUE(w.vehicleUse->activeSelf());
  w.moveStick->SetDeflection(engine::Vec2(-1, 0));  // walk away along -x
  // Walks until the vehicle is forgotten, for at most 200 frames, 4 s. The player starts 2 units
  // away along x, so a little over a unit of walking is enough.
  for (int i = 0; i < 200 && pc->VehicleObj; ++i) w.Step();
  EXPECT_FALSE(pc->VehicleObj);
  EXPECT_FALSE(pc->_SyncCar);
  EXPECT_FALSE(w.vehicleUse->activeSelf());
  // Measured between the two object positions, not to the side of the car, and the car's height of
  // 0.75 is included.
  EXPECT_GT(engine::Distance(w.player->transform().position(), car->transform().position()), 3.0f);
}

}  // namespace
}  // namespace game::test
