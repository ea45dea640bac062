// The vehicle package on a flat road: driving, parking, gears, steering, brakes, damage, and
// taking the package apart at run time.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "tests/engine/vehicle/car_fixture.h"

using namespace carfix;

// The car gets one second to settle so that the drop onto its springs doesn't count as travel. The
// next 150 frames of 0.02 s are three seconds at full throttle, in which it must cover more than
// 15 units along +z and stray less than half a unit sideways.
TEST(CarDynamics, ThrottleOneDrivesForward) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  Frames(w, 50);  // settle on the springs
  ASSERT_TRUE(car.dynamics->built());
  Vec3 start = car.root->transform().position();
  car.controller->throttle = 1;
  Frames(w, 150);
  Vec3 end = car.root->transform().position();
  EXPECT_GT(end.z - start.z, 15);
  EXPECT_LT(std::abs(end.x - start.x), 0.5f);
  EXPECT_GE(car.drivetrain->gear, Drivetrain::kFirst);
  EXPECT_GT(car.drivetrain->speed_car, 30);
  EXPECT_GT(car.drivetrain->rpm, car.drivetrain->minRPM);
  EXPECT_GT(car.wheels[0]->rpm, 0);
  EXPECT_TRUE(car.wheels[0]->onGround);
}

// MakeCar never sets the control mode, so this also pins down that a fresh CarDynamics starts in
// Off. The start position is read after a second of settling, and the five seconds that follow are
// long enough for slow creep on the springs to add up.
TEST(CarDynamics, ControlModeOffWithNoInputsStaysStill) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  EXPECT_EQ(car.dynamics->controlMode, ControlMode::Off);
  Frames(w, 50);
  Vec3 start = car.root->transform().position();
  Frames(w, 250);
  Vec3 end = car.root->transform().position();
  EXPECT_LT(glm::distance(start, end), 0.01f);
  EXPECT_EQ(car.drivetrain->speed_car, 0);
  EXPECT_NEAR(start.y, 0.05f - 0.12f, 0.1f);  // resting on its springs
}

// Gear numbers reach the drivetrain as the controller gives them once shifter is set: 0 drives
// backward, 1 doesn't pull, and 2 to 7 drive forward. Each case gets its own world, so no speed
// carries over from the gear before.
TEST(CarDynamics, ManualShifterGearsMapToReverseNeutralAndForward) {
  struct Case {
    int gear;
    int direction;  // of travel after a second at full throttle
  };
  const Case cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}};
  // Starts above any real speed so that gear 2, the first forward case, passes the comparison.
  // After that each forward gear must end its second slower than the one before it, which is why
  // the table has to stay in ascending order.
  float pullPrevious = 1e9f;
  for (const Case& c : cases) {
    World w;
    Road(w);
    Car car = MakeCar(w);
    car.drivetrain->shifter = true;
    car.dynamics->controlMode = ControlMode::On;
    Frames(w, 40);
    car.controller->gear = c.gear;
    car.controller->throttle = 1;
    Frames(w, 50);
    EXPECT_EQ(car.drivetrain->gear, c.gear);
    float v = car.dynamics->forwardSpeed();
    if (c.direction < 0) {
      EXPECT_LT(v, -1) << "gear " << c.gear;
    } else if (c.direction == 0) {
      EXPECT_NEAR(v, 0, 0.05f) << "gear " << c.gear;
    } else {
      EXPECT_GT(v, 0.3f) << "gear " << c.gear;
      EXPECT_LT(v, pullPrevious) << "higher gears pull less from rest, gear " << c.gear;
      pullPrevious = v;
    }
  }
}

// Here the shifter keeps its default, so the pedals choose the direction: the brake held at a
// standstill selects reverse and then drives the car backward. Going forward again takes longer,
// because the throttle must first cancel the backward speed, hence 150 frames instead of 100.
TEST(CarDynamics, AutomaticReversesOnTheBrakeFromAStandstill) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  Frames(w, 40);
  car.controller->brake = 1;
  Frames(w, 100);
  EXPECT_EQ(car.drivetrain->gear, Drivetrain::kReverse);
  EXPECT_LT(car.dynamics->forwardSpeed(), -1);
  car.controller->brake = 0;
  car.controller->throttle = 1;  // brakes the reverse, then first gear
  Frames(w, 150);
  EXPECT_GE(car.drivetrain->gear, Drivetrain::kFirst);
  EXPECT_GT(car.dynamics->forwardSpeed(), 1);
}

TEST(CarDynamics, SteeringRightTurnsRightAndShowsOnTheFrontLeftWheel) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  Frames(w, 40);
  car.controller->throttle = 0.6f;
  car.controller->steering = 1;
  // After 0.4 s the steering input must have reached the wheel in full, while the car has hardly
  // turned yet. The heading is checked only after 100 more frames, when the path has had time to
  // curve.
  Frames(w, 20);
  Wheel* frontLeft = car.axles->frontAxle.leftWheel.Get();
  ASSERT_NE(frontLeft, nullptr);
  EXPECT_EQ(frontLeft, car.wheels[0]);
  EXPECT_NEAR(frontLeft->steering, 1, 1e-4f);
  EXPECT_GT(frontLeft->steerAngle, 10);
  // Only the front axle steers; the same input must leave the rear wheels at zero.
  EXPECT_EQ(car.axles->rearAxle.leftWheel.Get()->steering, 0);
  Frames(w, 100);
  Vec3 p = car.root->transform().position();
  EXPECT_GT(p.x, 2);  // toward +x: to the right of +z
  EXPECT_GT(car.root->transform().eulerAngles().y, 20);
  // The wheel object turns; its visual spins.
  EXPECT_GT(frontLeft->transform().localEulerAngles().y, 1);
}

TEST(CarDynamics, BrakeStopsTheCar) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  Frames(w, 30);
  car.controller->throttle = 1;
  Frames(w, 100);
  ASSERT_GT(car.dynamics->forwardSpeed(), 8);
  car.controller->throttle = 0;
  car.controller->brake = 1;
  int frames = 0;
  // The loop ends at the first sample that is no longer above 0.1, because a brake held past the
  // stop would put the automatic into reverse. The cap of 300 frames ends the test even if the
  // brake does nothing; passing takes fewer than 150 frames, which is three seconds.
  while (car.dynamics->forwardSpeed() > 0.1f && frames < 300) {
    w.Frame(kDt);
    ++frames;
  }
  EXPECT_LT(frames, 150);
}

// The test never hands the SkidMarks object to the car. The last check shows that the car's
// dynamics picked it up from the world on their own.
TEST(CarDynamics, HandbrakeTurnSkidsAndLaysMarks) {
  World w;
  Road(w);
  GameObject* marksObj = w.CreateObject("Skidmarks");
  auto* marks = marksObj->AddComponent<SkidMarks>();
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  Frames(w, 30);
  car.controller->throttle = 1;
  Frames(w, 150);
  car.controller->throttle = 0;
  car.controller->handbrake = 1;
  car.controller->steering = -1;
  // Peaks are kept over the 60 frames because skid and volume change as the car slows, so their
  // values on the last frame could miss the slide.
  float maxSkid = 0, maxVolume = 0;
  for (int i = 0; i < 60; ++i) {
    w.Frame(kDt);
    for (Wheel* wh : car.wheels) maxSkid = std::max(maxSkid, wh->skid);
    maxVolume = std::max(maxVolume, car.root->GetComponent<SoundController>()->skidVolume);
  }
  EXPECT_GT(maxSkid, 0.25f);
  EXPECT_GT(maxVolume, 0);
  EXPECT_FALSE(marks->marks().empty());
  EXPECT_EQ(car.dynamics->skidmarks.Get(), marks);
}

// The wall is 1 thick and centred at z 40, so its near face is at 39.5. The shell reaches 2 ahead
// of the root, which puts the contact at a root z of about 37.5. A root still short of 40 after
// six seconds at full throttle shows that the car didn't go through.
TEST(CarDynamics, HittingAWallDamagesTheCar) {
  World w;
  Road(w);
  GameObject* wall = w.CreateObject("Wall");
  wall->transform().SetPosition({0, 1, 40});
  wall->AddComponent<BoxCollider>()->SetSize({20, 2, 1});
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  car.controller->throttle = 1;
  Frames(w, 300);
  auto* damage = car.root->GetComponent<CarDamage>();
  EXPECT_GE(damage->hits, 1);
  EXPECT_GT(damage->damage, 0);
  EXPECT_LT(car.root->transform().position().z, 40);
}

TEST(CarDynamics, BadControllerAnswersAreCleaned) {
  // Stands in for a faulty input source. Numbers out of range are clamped, so -4 becomes 0, 17
  // becomes 1 and gear 99 becomes the top gear. NaN and infinity count as no input and become 0;
  // infinity is not clamped to 1.
  struct Wild : CarController {
    void GetInput(float& t, float& b, float& s, float& h, float& c, bool& e, int& g) override {
      t = std::numeric_limits<float>::quiet_NaN();
      b = -4;
      s = 17;
      h = std::numeric_limits<float>::infinity();
      c = 0;
      e = true;
      g = 99;
    }
  };
  World w;
  Road(w);
  Car car = MakeCar(w);
  w.Destroy(car.controller);
  Frames(w, 1);
  car.root->AddComponent<Wild>();
  car.drivetrain->shifter = true;
  Frames(w, 60);
  EXPECT_EQ(car.dynamics->throttleInput, 0);
  EXPECT_EQ(car.dynamics->brakeInput, 0);
  EXPECT_EQ(car.dynamics->steerInput, 1);
  EXPECT_EQ(car.dynamics->handbrakeInput, 0);
  EXPECT_EQ(car.drivetrain->gear, Drivetrain::kTopGear);
  // A NaN that got into the forces would spread through every later step and end up in the
  // position, so this one check covers the whole chain.
  EXPECT_TRUE(std::isfinite(car.root->transform().position().x));
}

TEST(CarDynamics, RemovingThePackageLeavesAPlainRigidBody) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  car.dynamics->controlMode = ControlMode::On;
  car.controller->throttle = 1;
  Frames(w, 60);
  // What a remote copy does: tear the package off, keep the body.
  for (Component* c : std::vector<Component*>{car.drivetrain, car.dynamics, car.controller, car.axles,
                                               car.root->GetComponent<SoundController>(), car.root->GetComponent<CarDamage>()}) {
    w.Destroy(c);
  }
  Frames(w, 1);
  EXPECT_EQ(car.root->GetComponent<CarDynamics>(), nullptr);
  // The car is still rolling when the package goes. Strong drag takes that speed out, so the body
  // can come to rest within the three seconds that follow.
  car.body->SetDrag(10);
  car.body->SetAngularDrag(10);
  // The shell's underside is 0.75 - 0.35 = 0.4 above the root and the road's top is at y 0, so a
  // car lying on its shell has its root at about -0.4.
  Frames(w, 150);
  EXPECT_LT(glm::length(car.body->velocity()), 0.2f);
  // Without springs the shell rests on the road.
  EXPECT_NEAR(car.root->transform().position().y, -0.4f, 0.05f);
  RaycastHit hit;
  // The shell collider sits on a child object, so a hit that reports the car's body shows that the
  // two are still joined after the package is gone.
  ASSERT_TRUE(Physics::Raycast(w, car.root->transform().position() + Vec3(0, 10, 0), {0, -1, 0}, hit, 20, 512));
  EXPECT_EQ(hit.rigidbody, car.body);
}

TEST(CarDynamics, WheelDisabledAtRunTimeDropsOutAndBodyLossIsSurvived) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  Frames(w, 50);
  float level = car.root->transform().rotation().x;
  car.wheels[1]->SetEnabled(false);  // front right gone
  Frames(w, 100);
  // A disabled wheel leaves the list that CarDynamics works with, though its component still
  // exists.
  EXPECT_EQ(car.dynamics->wheels().size(), 3u);
  EXPECT_GT(std::abs(car.root->transform().eulerAngles().z - level), 1.0f);  // it leans onto the corner
  // Now the body goes while the package stays on the object. built() must turn false, and the
  // frames after that must run without touching the destroyed body.
  w.Destroy(car.body);
  Frames(w, 5);
  EXPECT_FALSE(car.dynamics->built());
  Frames(w, 5);  // asks for a body, warns once, stays parked
}

TEST(CarDynamics, SameDriveSameResult) {
  auto run = [] {
    World w;
    Road(w);
    Car car = MakeCar(w);
    car.dynamics->controlMode = ControlMode::On;
    car.controller->throttle = 1;
    for (int i = 0; i < 200; ++i) {
      // The sine runs from 0 to nearly 10 radians, about one and a half periods, so the drive
      // covers both steering directions.
      car.controller->steering = std::sin(i * 0.05f);
      w.Frame(kDt);
    }
    return std::make_pair(car.root->transform().position(), car.root->transform().rotation());
  };
  auto a = run(), b = run();
  // The comparison is exact on purpose. A tolerance would hide state shared between worlds or an
  // order of work that changes from run to run.
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

TEST(CarDynamics, DriverSeatedInTheCarDoesNotPushIt) {
  World w;
  Road(w);
  Car car = MakeCar(w);
  Frames(w, 40);
  Vec3 before = car.root->transform().position();
  // A seated person: a kinematic limb inside the shell, parented to the car.
  GameObject* person = w.CreateObject("Player 3");
  GameObject* hips = w.CreateObject("Hips", person);
  // Seated at (-0.4, 0.6, 0), this box lies wholly inside the shell's 1.7 x 0.7 x 4 box. If the
  // two collided, the solver would push them apart on every step and the parked car would move.
  hips->AddComponent<BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
  hips->AddComponent<RigidBody>()->SetKinematic(true);
  person->transform().SetParent(&car.root->transform(), false);
  person->transform().SetLocalPosition({-0.4f, 0.6f, 0});
  Frames(w, 100);
  EXPECT_LT(glm::distance(car.root->transform().position(), before), 0.02f);
}

TEST(CarDynamics, FrontLeftWheelIsKnownFromStartAndTriggersSeeTheCar) {
  // Counts entries and keeps the last collider, so the test can see both how often the trigger
  // fired and what it was given.
  struct Box : Component {
    int enters = 0;
    Collider* other = nullptr;
    void OnTriggerEnter(Collider* c) override {
      ++enters;
      other = c;
    }
  };
  World w;
  Road(w);
  GameObject* money = w.CreateObject("MoneyBox");
  money->transform().SetPosition({0, 1, 20});
  auto* trigger = money->AddComponent<BoxCollider>();
  trigger->SetSize({2, 2, 2});
  trigger->SetTrigger(true);
  auto* box = money->AddComponent<Box>();
  Car car = MakeCar(w);
  // Readable before the first step, as the vehicle descriptor's start-up wants it.
  EXPECT_EQ(car.axles->frontAxle.leftWheel.Get(), car.wheels[0]);
  EXPECT_EQ(car.axles->rearAxle.rightWheel.Get(), car.wheels[3]);
  car.dynamics->controlMode = ControlMode::On;
  car.controller->throttle = 1;
  Frames(w, 200);
  // The trigger ends at z 21 and the shell's tail is 2 behind the root, so past 25 the whole car
  // has gone through. A second entry would have been counted by then.
  ASSERT_GT(car.root->transform().position().z, 25);
  EXPECT_EQ(box->enters, 1);
  ASSERT_NE(box->other, nullptr);
  // The trigger is given the child that holds the collider, not the car's root. Code that looks
  // for the "Vehicle" tag has to go through the attached rigid body, as the last check does.
  EXPECT_EQ(box->other->gameObject()->name(), "Body");
  EXPECT_EQ(box->other->attachedRigidbody(), car.body);
  EXPECT_TRUE(box->other->attachedRigidbody()->gameObject()->CompareTag("Vehicle"));
}
