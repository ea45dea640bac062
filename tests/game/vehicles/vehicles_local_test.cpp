// The local vehicle side: the vehicle input (AxisCarController), the descriptor's steering wheel
// and control mode (VehicleInfo), and getting in and out with the vehicle switch (SwitchingVP).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/camera.h"
#include "game/character/button_input.h"
#include "game/character/camera_behaviour.h"
#include "game/character/controller_button.h"
#include "game/vehicles/axis_car_controller.h"
#include "game/vehicles/switching_vp.h"
#include "game/vehicles/vehicle_info.h"
#include "game/vehicles/vehicle_links.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// The networked vehicle as the switch sees it: counts what it was asked.
struct FakeNet : engine::Component, game::VehicleNetLink {
  std::string gotIn;
  // Counters and not flags, so a call made twice or sent to the wrong car shows up.
  int gotOff = 0, resets = 0;
  bool destroyed = false;
  void CallCmdGetInCar(const std::string& name) override { gotIn = name; }
  void CallCmdGetOffCar() override { ++gotOff; }
  void ResetVehicle() override { ++resets; }
  bool IsVehicleDestroyed() const override { return destroyed; }
};

// The camera rig with its HUD and the vehicle switch, to which tests add cars and a person. The
// world is built by hand, without a loaded scene.
struct Scene {
  engine::World w;
  // Member initialisers run in the order of declaration: the world first, then the panels, then
  // the buttons, which Hold and Button create under `drive`. Moving a button above `drive` would
  // use that pointer before it is set.
  GameObject* rig = w.CreateObject("CameraRig");
  GameObject* hud = w.CreateObject("CanvasHUD", rig);
  GameObject* foot = w.CreateObject("PanelPlayerControll", hud);
  GameObject* drive = w.CreateObject("PanelVehicleControl", hud);
  game::ButtonInput* gas = Hold("ButtonGas");
  game::ButtonInput* brake = Hold("ButtonBreak");
  game::ButtonInput* left = Hold("ButtonLeft");
  game::ButtonInput* right = Hold("ButtonRight");
  game::ButtonInput* hand = Hold("ButtonHandBrake");
  engine::Button* view = Button("ButtonSelectView");
  engine::Button* reset = Button("ButtonResetCar");
  engine::Camera* mainCamera = nullptr;
  game::SwitchingVP* sw = nullptr;

  Scene() {
    rig->AddComponent<game::CameraBehaviour>();
    GameObject* cam = w.CreateObject("Main Camera", rig);
    cam->SetTag("MainCamera");
    mainCamera = cam->AddComponent<engine::Camera>();
    // Added once the camera and the named buttons exist, so the switch can find them when it
    // starts.
    sw = rig->AddComponent<game::SwitchingVP>();
    // The player begins on foot, so the driving panel starts hidden. The tests still reach its
    // buttons through the pointers kept above.
    drive->SetActive(false);
  }
  game::ButtonInput* Hold(const char* name) { return w.CreateObject(name, drive)->AddComponent<game::ButtonInput>(); }
  engine::Button* Button(const char* name) { return w.CreateObject(name, drive)->AddComponent<engine::Button>(); }

  // The parts of one car that tests touch. The pointers have no defaults; MakeCar fills each of
  // them before returning.
  struct Car {
    GameObject* root;
    game::VehicleInfo* info;
    game::AxisCarController* input;
    engine::CarDynamics* dynamics;
    engine::Drivetrain* drivetrain;
    engine::Wheel* frontLeft;
    FakeNet* net;
  };
  // Builds a drivable car with four wheels, an engine and the seat, camera and hand points the
  // switch needs. Callers run a frame afterwards so that the components start.
  Car MakeCar(Vec3 at) {
    Car c;
    c.root = w.CreateObject("Vehicle");
    c.root->transform().SetPosition(at);
    c.root->AddComponent<engine::RigidBody>()->SetMass(1000);
    GameObject* wheels = w.CreateObject("Wheels", c.root);
    for (Vec3 hub : {Vec3(-0.8f, 0.34f, 1.3f), Vec3(0.8f, 0.34f, 1.3f), Vec3(-0.8f, 0.34f, -1.3f), Vec3(0.8f, 0.34f, -1.3f)}) {
      GameObject* wo = w.CreateObject("Wheel", wheels);
      wo->transform().SetLocalPosition(hub);
      w.CreateObject("Visual", wo);
      engine::Wheel* wheel = wo->AddComponent<engine::Wheel>();
      // The hub left of the centre and ahead of it is the front left wheel, the one whose steering
      // the descriptor test writes.
      if (hub.x < 0 && hub.z > 0) c.frontLeft = wheel;
    }
    c.drivetrain = c.root->AddComponent<engine::Drivetrain>();
    c.root->AddComponent<engine::Axles>();
    c.input = c.root->AddComponent<game::AxisCarController>();
    c.dynamics = c.root->AddComponent<engine::CarDynamics>();
    c.info = c.root->AddComponent<game::VehicleInfo>();
    c.info->PointDriver = Point("PointDriver", c.root, Vec3(-0.4f, 0.1f, 0));
    c.info->PointCam = Point("PointCam", c.root, Vec3(0, 1.6f, 0));
    c.info->SteeringWheel = Point("SteeringWheel", c.root, Vec3(-0.4f, 0.9f, 0.4f));
    // The hand points hang on the steering wheel and not on the car body, so they turn along with
    // it.
    c.info->PointLeftHand = Point("PointLeftHand", c.info->SteeringWheel.Get(), Vec3(-0.17f, 0, 0));
    c.info->PointRigthHand = Point("PointRigthHand", c.info->SteeringWheel.Get(), Vec3(0.17f, 0, 0));
    GameObject* inside = Point("CameraCar", c.root, Vec3(-0.4f, 1.2f, 0));
    // The in-car camera starts disabled, leaving the main camera in charge until the view button
    // is pressed.
    inside->AddComponent<engine::Camera>()->SetEnabled(false);
    c.info->CameraCar = inside;
    c.net = c.root->AddComponent<FakeNet>();
    return c;
  }
  GameObject* Point(const char* name, GameObject* parent, Vec3 local) {
    GameObject* o = w.CreateObject(name, parent);
    o->transform().SetLocalPosition(local);
    return o;
  }
  // EnterVehicle is given no person, so the switch has to learn here whom to seat. A test that
  // gets in must call this first.
  GameObject* MakePerson(Vec3 at) {
    GameObject* p = w.CreateObject("Player 1");
    p->transform().SetPosition(at);
    p->AddComponent<engine::CharacterController>();
    sw->SetControllerButton(p->AddComponent<game::ControllerButton>());
    return p;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Frame(0.02f);
  }
};

// Throttle, brake, hand and clutch begin at -1 and gear at -9, values no test expects of them, so
// an output that GetInput leaves unwritten fails its comparison.
struct Inputs {
  float throttle = -1, brake = -1, steer = -1, hand = -1, clutch = -1;
  bool start = false;
  int gear = -9;
};

Inputs Ask(game::AxisCarController* c) {
  Inputs i;
  c->GetInput(i.throttle, i.brake, i.steer, i.hand, i.clutch, i.start, i.gear);
  return i;
}

TEST(AxisCarController, AParkedCarIgnoresTheHudButtonsButTakesClutchAndEngineKeys) {
  Scene s;
  Scene::Car car = s.MakeCar(Vec3(0, 0.05f, 0));
  s.Frames(1);
  // Held at full although nobody drives this car. The HUD is shared between cars, so a parked one
  // must not react to it.
  for (game::ButtonInput* b : {s.gas, s.brake, s.right, s.hand}) b->InputButton = 1;
  s.w.input().Press("X");
  s.w.input().Press("I");
  Inputs i = Ask(car.input);
  // Nobody set this mode: a car without a player is put into Off during the first frame.
  EXPECT_EQ(car.dynamics->controlMode, engine::ControlMode::Off);
  EXPECT_EQ(i.throttle, 0);
  EXPECT_EQ(i.brake, 0);
  EXPECT_EQ(i.steer, 0);
  EXPECT_EQ(i.hand, 0);
  EXPECT_EQ(i.clutch, 1);
  EXPECT_TRUE(i.start);
}

TEST(AxisCarController, PhoneAndDesktopAnswers) {
  struct Case {
    const char* what;
    bool phone;
    // The keys and the three button values are the input; throttle, steer and start after them are
    // the expected answers.
    std::vector<const char*> keys;
    float gas, left, right;
    float throttle, steer;
    bool start;
  };
  const Case cases[] = {
      {"phone: the throttle button drives and starts the engine", true, {}, 1, 0, 0, 1, 0, true},
      {"phone: keys do nothing", true, {"W", "D"}, 0, 0, 0, 0, 0, false},
      {"phone: right minus left", true, {}, 0, 1, 0.5f, 0, -0.5f, false},
      {"desktop: W drives and starts the engine", false, {"W"}, 0, 0, 0, 1, 0, true},
      {"desktop: A and D together steer left", false, {"A", "D"}, 0, 0, 0, 0, -1, false},
      {"desktop: D steers right", false, {"D"}, 0, 0, 0, 0, 1, false},
      {"desktop: I starts the engine alone", false, {"I"}, 0, 0, 0, 0, 0, true},
      {"desktop: a held on-screen throttle counts", false, {}, 1, 0, 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so a key held in one cannot leak into the next.
    Scene s;
    Scene::Car car = s.MakeCar(Vec3(0, 0.05f, 0));
    s.Frames(1);
    // Set by hand, with no frame between here and the question. VehicleInfo would put the mode
    // back to Off in the next frame, as no player uses this car.
    car.dynamics->controlMode = engine::ControlMode::On;
    // Replaces whatever platform was detected, so both sets of rules run on one machine.
    car.input->phone = c.phone;
    for (const char* k : c.keys) s.w.input().Press(k);
    s.gas->InputButton = c.gas;
    s.left->InputButton = c.left;
    s.right->InputButton = c.right;
    Inputs i = Ask(car.input);
    EXPECT_EQ(i.throttle, c.throttle) << c.what;
    // On the phone the steer is right minus left, so 0.5 - 1 = -0.5. On the desktop A beats D when
    // both are held, where a difference would give 0.
    EXPECT_EQ(i.steer, c.steer) << c.what;
    EXPECT_EQ(i.start, c.start) << c.what;
  }
}

TEST(AxisCarController, TheManualShifterFollowsTheGearKeysAndRestsInNeutral) {
  Scene s;
  Scene::Car car = s.MakeCar(Vec3(0, 0.05f, 0));
  s.Frames(1);
  car.dynamics->controlMode = engine::ControlMode::On;
  // A gear other than neutral, so that the neutral answer after switching to the manual shifter
  // cannot be a leftover.
  car.drivetrain->gear = 4;
  EXPECT_EQ(Ask(car.input).gear, 4) << "automatic: the drivetrain's own gear";
  car.drivetrain->shifter = true;
  EXPECT_EQ(Ask(car.input).gear, engine::Drivetrain::kNeutral) << "no gear key held";
  // Reverse is 0 and neutral 1, so the forward gears start at 2 and a number key gives its digit
  // plus one: Alpha3 selects 4.
  const std::pair<const char*, int> keys[] = {{"R", 0}, {"N", 1}, {"Alpha1", 2}, {"Alpha3", 4}, {"Alpha6", 7}};
  for (auto [key, gear] : keys) {
    s.w.input().Press(key);
    EXPECT_EQ(Ask(car.input).gear, gear) << key;
    // Without the release, this key would still be held while the next one is tried.
    s.w.input().Release(key);
  }
}

TEST(VehicleInfo, FullLockTurnsTheSteeringWheelToSixtyDegreesInTwelveFrames) {
  Scene s;
  Scene::Car car = s.MakeCar(Vec3(0, 0.05f, 0));
  s.Frames(1);
  car.info->UseVehiclePlayer = true;
  // The control mode follows the player flag only when the component updates, so a frame has to
  // pass before it is checked.
  s.Frames(1);
  EXPECT_EQ(car.dynamics->controlMode, engine::ControlMode::On);
  // The frame above may already have moved the angle, and the count of twelve has to begin from
  // zero.
  car.info->angle = 0;
  for (int i = 1; i <= 12; ++i) {
    car.frontLeft->steering = 1;  // what the package writes at full lock
    // Called directly and not through a world frame, so that there are exactly twelve updates and
    // nothing else changes the steering in between.
    car.info->Update();
    if (i == 11) {
      // Each update moves the angle by 5 degrees toward its target: 55 after eleven, 60 after
      // twelve.
      EXPECT_NEAR(car.info->angle, 55, 1e-4f);
    }
  }
  EXPECT_NEAR(car.info->angle, 60, 1e-4f);
  EXPECT_NEAR(car.info->SteeringWheel->transform().localEulerAngles().y, 60, 1e-3f);
  car.info->UseVehiclePlayer = false;
  s.Frames(1);
  EXPECT_EQ(car.dynamics->controlMode, engine::ControlMode::Off);
}

TEST(SwitchingVP, GettingInSeatsTheDriverAndGettingOutPutsHimLeftOfTheSeat) {
  Scene s;
  Scene::Car car = s.MakeCar(Vec3(10, 0.05f, 0));
  // A turn of 90 degrees tells the car's own left from the world's: had the exit used world axes,
  // the person would land along x and fail the distance check.
  car.root->transform().SetRotation(engine::Euler(0, 90, 0));  // facing +x: its left is +z
  // The person starts on the car's right-hand side, so ending up on the left cannot be the old
  // position restored.
  GameObject* person = s.MakePerson(Vec3(10, 0, -3));
  s.Frames(1);
  s.sw->EnterVehicle(car.root, car.net, "Player 1");
  EXPECT_EQ(car.net->gotIn, "Player 1");
  EXPECT_TRUE(s.sw->VehicleUse());
  EXPECT_TRUE(car.info->UseVehiclePlayer);
  EXPECT_EQ(person->transform().parent(), &car.root->transform());
  // Being a child of the car alone would not do: the driver must also sit at the seat point, so
  // that he moves with the car from there.
  EXPECT_LT(engine::Distance(person->transform().position(), car.info->PointDriver->transform().position()), 1e-4f);
  // Switched off while seated, so the walking controller does not act on a person the car is
  // carrying.
  EXPECT_FALSE(person->GetComponent<engine::CharacterController>()->enabled());
  EXPECT_FALSE(s.foot->activeSelf());
  EXPECT_TRUE(s.drive->activeSelf());
  auto* cam = s.rig->GetComponent<game::CameraBehaviour>();
  EXPECT_EQ(cam->PointCam.Get(), car.info->PointCam.Get());
  EXPECT_TRUE(cam->CarCamera);
  ASSERT_NE(s.sw->PointLeftHand(), nullptr);
  EXPECT_EQ(s.sw->PointLeftHand(), &car.info->PointLeftHand->transform());

  // The in-car view, then out while it is on.
  s.view->Press();
  // Leaving happens from this view on purpose: getting out has to undo it as well, or the main
  // camera would stay off on foot.
  EXPECT_TRUE(s.sw->selectView);
  EXPECT_FALSE(s.mainCamera->enabled());
  s.sw->LeaveVehicle(car.net);
  EXPECT_EQ(car.net->gotOff, 1);
  EXPECT_FALSE(s.sw->VehicleUse());
  EXPECT_FALSE(s.sw->selectView);
  EXPECT_TRUE(s.mainCamera->enabled());
  EXPECT_EQ(person->transform().parent(), nullptr);
  const Vec3 seat = car.info->PointDriver->transform().position();
  const Vec3 left = car.root->transform().TransformDirection(Vec3(-1, 0, 0));
  // With this rotation the seat lies at z = 0.4, and 1.5 further to the left puts the person at
  // about (10, 0.15, 1.9).
  EXPECT_LT(engine::Distance(person->transform().position(), seat + left * 1.5f), 1e-3f);
  EXPECT_TRUE(person->GetComponent<engine::CharacterController>()->enabled());
  EXPECT_TRUE(s.foot->activeSelf());
  EXPECT_FALSE(s.drive->activeSelf());
  EXPECT_FALSE(car.info->UseVehiclePlayer);
  EXPECT_FALSE(cam->CarCamera);
}

TEST(SwitchingVP, TheResetButtonActsOnTheVehicleEnteredLast) {
  Scene s;
  Scene::Car first = s.MakeCar(Vec3(0, 0.05f, 0));
  // The second car stands 20 away, so the reset and exit calls cannot depend on which car is near
  // the person.
  Scene::Car second = s.MakeCar(Vec3(20, 0.05f, 0));
  s.MakePerson(Vec3(0, 0, -3));
  s.Frames(1);
  s.sw->EnterVehicle(first.root, first.net, "Player 1");
  s.sw->LeaveVehicle(first.net);
  s.sw->EnterVehicle(second.root, second.net, "Player 1");
  s.reset->Press();
  // Getting in again must redirect the button. If the first car stayed connected as well, its own
  // counter would rise too.
  EXPECT_EQ(second.net->resets, 1);
  EXPECT_EQ(first.net->resets, 0);
  // Leaving without naming the car (a driver who died) leaves the one being driven.
  s.sw->LeaveVehicle(nullptr);
  EXPECT_FALSE(s.sw->VehicleUse());
  // Given no car, the switch uses the one it remembers, and that car is still told that its driver
  // left.
  EXPECT_EQ(second.net->gotOff, 1);
  // A wrecked car is not offered; one without a networked component cannot be used.
  second.net->destroyed = true;
  EXPECT_TRUE(s.sw->VehicleDestroyed(s.sw->NetworkedVehicle(second.root)));
  GameObject* bare = s.w.CreateObject("Bare");
  // A null result is how a caller learns that an object cannot be driven, so it has to be checked
  // before getting in.
  EXPECT_EQ(s.sw->NetworkedVehicle(bare), nullptr);
}

}  // namespace
