// The local parts of a car: the wheels of a car another device drives (SkidWheel), wheels torn off
// a wreck (DestroyWheel) and short-lived effects (Dest_obj).
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/skid_marks.h"
#include "game/vehicles/dest_obj.h"
#include "game/vehicles/destroy_wheel.h"
#include "game/vehicles/skid_wheel.h"
#include "game/vehicles/vehicle_links.h"

namespace {

using namespace engine;
using game::SkidWheel;
// Fifty frames a second. The frame counts expected below are worked out from this step, so
// changing it changes them.
constexpr float kDt = 0.02f;

// Stands in for the networked vehicle: the motion a remote car measured this frame.
struct FakeMotion : Component, game::VehicleMotionLink {
  // `rot` is the sign of the steering, `dir` the driving direction (-1 backward), and `hp` at 0
  // makes the car a wreck.
  int32_t rot = 0, dir = 1, hp = 100;
  // Two separate speeds: `syncSpeed` goes into the steering angle and `measured` into the spin, so
  // a test can drive one without the other.
  float syncSpeed = 0, measured = 0;
  int32_t RotCar() const override { return rot; }
  float SyncSpeedCar() const override { return syncSpeed; }
  float speedVehicle() const override { return measured; }
  int32_t DirMoveCar() const override { return dir; }
  int32_t VehicleHP() const override { return hp; }
};

// A car with one front and one rear wheel, standing on a road with a skid mark drawer nearby. It
// is moved by setting its transform and has no rigid body of its own.
struct RemoteCar {
  World w;
  GameObject* root;
  FakeMotion* motion;
  SkidMarks* marks;
  SkidWheel* front;
  SkidWheel* rear;

  RemoteCar() {
    PhysicsSystem::Of(w);
    GameObject* ground = w.CreateObject("Road");
    // The box is 1 high, so centring it at -0.5 puts the road surface at y = 0, under the wheel
    // hubs at 0.34. It reaches 100 to each side, well beyond the 27.6 that the longest slide
    // covers.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    GameObject* skids = w.CreateObject("Skidmarks");
    marks = skids->AddComponent<SkidMarks>();
    auto* smoke = w.CreateObject("SkidSmoke", skids)->AddComponent<ParticleEffect>();
    // Starts silent, so smoke that plays later was switched on by a wheel.
    smoke->playOnAwake = false;
    smoke->rate = 30;
    root = w.CreateObject("Vehicle 3");
    motion = root->AddComponent<FakeMotion>();
    GameObject* wheels = w.CreateObject("Wheels", root);
    // Only the sign of z differs between the two wheels, and that is what makes one a front wheel
    // and the other a rear one.
    front = Wheel(wheels, {-0.8f, 0.34f, 1.3f});
    rear = Wheel(wheels, {-0.8f, 0.34f, -1.3f});
    // Lets the wheels find the motion, the drawer and the smoke before a test changes anything.
    w.Frame(kDt);  // Start
  }
  // The component sits on a child of the wheel object, which keeps two rotations apart: steering
  // turns the parent, while rolling turns the visual itself.
  SkidWheel* Wheel(GameObject* wheels, Vec3 hub) {
    GameObject* wo = w.CreateObject("Wheel", wheels);
    wo->transform().SetLocalPosition(hub);
    return w.CreateObject("Visual", wo)->AddComponent<SkidWheel>();
  }
};

TEST(SkidWheel, FrontAndRearWheelsTakeTheirThresholdsAndOnlyRearWheelsSmoke) {
  RemoteCar car;
  EXPECT_TRUE(car.front->forwardWhell);
  EXPECT_EQ(car.front->startSkid, 21);
  EXPECT_FALSE(car.rear->forwardWhell);
  EXPECT_EQ(car.rear->startSkid, 5);
  // A front wheel gets no smoke at all, not merely smoke that stays off.
  EXPECT_EQ(car.front->skidSmoke.Get(), nullptr);
  ASSERT_NE(car.rear->skidSmoke.Get(), nullptr);
  EXPECT_EQ(car.rear->skidSmoke->rate, 30);  // a copy of the drawer's smoke
  EXPECT_FALSE(car.rear->skidSmoke->isPlaying());
}

TEST(SkidWheel, TurnSignOneAtSpeedTwentyReachesTheLockInTheNinthFrame) {
  RemoteCar car;
  car.motion->rot = 1;
  car.motion->syncSpeed = 20;  // target 60, 4 degrees a frame, clamped to 35
  for (int frame = 1; frame <= 9; ++frame) {
    car.w.Frame(kDt);
    if (frame == 8) {
      // Eight steps of 4 degrees make 32. The ninth would reach 36 and is held at 35.
      EXPECT_FLOAT_EQ(car.front->angleWhell, 32);
    }
  }
  EXPECT_FLOAT_EQ(car.front->angleWhell, 35);
  EXPECT_NEAR(car.front->transform().parent()->localEulerAngles().y, 35, 1e-3);
  // Straight again: back toward 0 by 2 a frame; driving backward mirrors the steer.
  car.motion->rot = 0;
  // Reversing does not alter the stored angle, which still falls from 35 to 33. Only the rotation
  // applied to the wheel changes sign, and -33 reads back as 327.
  car.motion->dir = -1;
  car.w.Frame(kDt);
  EXPECT_FLOAT_EQ(car.front->angleWhell, 33);
  EXPECT_NEAR(car.front->transform().parent()->localEulerAngles().y, 360 - 33, 1e-3);
}

TEST(SkidWheel, SpinsByTheMeasuredSpeedInTheDrivingDirection) {
  RemoteCar car;
  car.motion->measured = 10;
  car.motion->dir = -1;
  car.w.Frame(kDt);
  car.w.Frame(kDt);
  Vec3 e = car.rear->transform().localEulerAngles();
  // Two frames of -10 make -20, which comes back as 340 because the angles are read in the range
  // from 0 to 360.
  EXPECT_NEAR(e.x, 360 - 20, 1e-2);  // -10 degrees a frame about the right axis
}

TEST(SkidWheel, SidewaysSlideOfSixCentimetresAFrameMarksAfterFiveButNeverSmokes) {
  RemoteCar car;
  int firstMarkFrame = -1;
  for (int frame = 1; frame <= 60; ++frame) {
    // The motion link keeps reporting zero speed, so the drift can only come from how far the
    // wheel itself moved sideways between frames.
    car.root->transform().SetPosition(car.root->transform().position() + Vec3(0.06f, 0, 0));
    car.w.Frame(kDt);
    // Keeps just the first frame with a mark. Twelve steps of 0.4 give 4.8, still under the rear
    // threshold of 5, and the thirteenth gives 5.2.
    if (firstMarkFrame < 0 && !car.marks->marks().empty()) firstMarkFrame = frame;
  }
  // The drift follows its target of 6 at 20 per second (0.4 a frame): past 5 in the 13th frame.
  EXPECT_EQ(firstMarkFrame, 13);
  EXPECT_TRUE(car.rear->skid);
  EXPECT_FALSE(car.front->skid);  // 21 for a front wheel
  // The target is reached after 15 frames and then held, so by frame 60 the drift has settled.
  EXPECT_NEAR(car.rear->driftTemp, 6, 1e-4);
  EXPECT_FALSE(car.rear->enableEmission);  // smoke needs more than 10
  EXPECT_FALSE(car.rear->skidSmoke->isPlaying());
  EXPECT_FLOAT_EQ(car.marks->width, 0.3f);
  // Holds the index of the strip being drawn; -1, as checked after the car stops, means that no
  // strip is open.
  EXPECT_GE(car.rear->lastSkid, 0);
  // A hard slide smokes; stopping ends the strip and the smoke.
  for (int frame = 0; frame < 80; ++frame) {
    // Five times the earlier step, which takes the drift past the smoke limit of 10 within these
    // 80 frames.
    car.root->transform().SetPosition(car.root->transform().position() + Vec3(0.3f, 0, 0));
    car.w.Frame(kDt);
  }
  EXPECT_TRUE(car.rear->enableEmission);
  EXPECT_TRUE(car.rear->skidSmoke->isPlaying());
  // The car stands still here, giving the drift time to fall back below both limits.
  for (int frame = 0; frame < 120; ++frame) car.w.Frame(kDt);
  EXPECT_FALSE(car.rear->skid);
  EXPECT_EQ(car.rear->lastSkid, -1);
  EXPECT_FALSE(car.rear->skidSmoke->isPlaying());
}

TEST(SkidWheel, AWreckedCarsWheelsStayStill) {
  RemoteCar car;
  // Zero health is the only thing that can hold the wheels still: the steering, the speeds and the
  // slide set below would otherwise turn, spin and mark.
  car.motion->hp = 0;
  car.motion->rot = 1;
  car.motion->syncSpeed = 20;
  car.motion->measured = 30;
  for (int frame = 0; frame < 30; ++frame) {
    car.root->transform().SetPosition(car.root->transform().position() + Vec3(0.3f, 0, 0));
    car.w.Frame(kDt);
  }
  EXPECT_EQ(car.front->angleWhell, 0);
  EXPECT_EQ(car.rear->driftTemp, 0);
  EXPECT_TRUE(car.marks->marks().empty());
  EXPECT_NEAR(car.rear->transform().localEulerAngles().x, 0, 1e-4);
}

TEST(DestroyWheel, TheWheelLeavesTheCarAfterATenthAndIsGoneFiveSecondsLater) {
  World w;
  PhysicsSystem::Of(w);
  GameObject* car = w.CreateObject("Vehicle 1");
  GameObject* wheels = w.CreateObject("Wheels", car);
  GameObject* wheel = w.CreateObject("Wheel", wheels);
  wheel->transform().SetLocalPosition({0.8f, 0.34f, 1.3f});
  auto* physicsWheel = wheel->AddComponent<Wheel>();
  auto* collider = wheel->AddComponent<SphereCollider>();
  auto* tear = wheel->AddComponent<game::DestroyWheel>();
  // One frame for the component to start, find its collider and switch it off. Left on, the
  // collider would sit inside the car.
  w.Frame(kDt);
  EXPECT_FALSE(collider->enabled());  // off while attached
  EXPECT_EQ(tear->myCollider.Get(), collider);
  // The id is remembered because the object is destroyed before the test ends. Searching the world
  // by id never touches the old pointer.
  const uint64_t id = wheel->id();
  auto alive = [&] {
    for (auto& o : w.AllObjects()) if (o->id() == id && !o->destroyPending()) return true;
    return false;
  };

  tear->DesrtoyWhells();
  tear->DesrtoyWhells();  // a second call changes nothing
  EXPECT_FALSE(physicsWheel->enabled());
  // The call only starts the process: the wheel stops working at once but stays on the car until
  // the tenth of a second has passed.
  EXPECT_EQ(wheel->transform().parent(), &wheels->transform());
  // Measured in game time. The waiting loops give up after 1 and 10 seconds, so a wheel that never
  // leaves fails the checks instead of hanging the test.
  double start = w.time().time;
  while (wheel->transform().parent() && w.time().time - start < 1) w.Frame(kDt);
  EXPECT_NEAR(w.time().time - start, 0.1, kDt + 1e-6);
  EXPECT_TRUE(tear->detached());
  EXPECT_TRUE(collider->enabled());
  // The test never added a rigid body, so detaching must have done it; this is what lets the loose
  // wheel move by itself.
  EXPECT_NE(wheel->GetComponent<RigidBody>(), nullptr);
  EXPECT_NEAR(wheel->transform().position().x, 0.8f, 0.05f);  // where it was on the car
  while (alive() && w.time().time - start < 10) w.Frame(kDt);
  // A tenth of a second on the car plus five seconds loose. Two waits follow each other and each
  // can end up to a frame late, hence the tolerance of two frames.
  EXPECT_NEAR(w.time().time - start, 5.1, 2 * kDt + 1e-6);
}

TEST(Dest_obj, DestroysAfterItsTimerOrSwitchesOffEachTimeItIsShown) {
  World w;
  GameObject* once = w.CreateObject("Explosion");
  once->AddComponent<game::Dest_obj>()->timer_dest = 0.5f;
  // Set up as a template would be: the settings are in place before the object comes alive.
  GameObject* reused = w.Build([&w] {
    GameObject* o = w.CreateObject("Flash");
    auto* again = o->AddComponent<game::Dest_obj>();
    again->dest = false;
    again->timer_dest = 0.3f;
    return o;
  });
  const uint64_t onceId = once->id();
  // Unlike `alive` in the test above, this does not look at pending destruction, so the object
  // must really have left the world's list.
  auto exists = [&](uint64_t id) {
    for (auto& o : w.AllObjects()) if (o->id() == id) return true;
    return false;
  };
  // Twenty frames end at 0.4 s, between the two timers of 0.3 s and 0.5 s, so one check sees one
  // object finished and the other still waiting.
  for (int i = 0; i < 20; ++i) w.Frame(kDt);  // 0.4 s
  EXPECT_TRUE(exists(onceId));
  EXPECT_FALSE(reused->activeSelf());  // switched off after 0.3 s, not destroyed
  for (int i = 0; i < 10; ++i) w.Frame(kDt);  // 0.6 s
  EXPECT_FALSE(exists(onceId));
  // Showing the object again must restart its timer from zero: still on after 0.2 s, off again by
  // 0.4 s.
  reused->SetActive(true);
  for (int i = 0; i < 10; ++i) w.Frame(kDt);
  EXPECT_TRUE(reused->activeSelf());
  for (int i = 0; i < 10; ++i) w.Frame(kDt);
  EXPECT_FALSE(reused->activeSelf());
}

}  // namespace
