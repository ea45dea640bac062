// Name plates over other players and the in-car camera's field of view.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/collider.h"
#include "engine/visual/camera.h"
#include "engine/visual/name_plate.h"
#include "game/character/camera_view_vehicle.h"
#include "game/character/look_at.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"

namespace {

using engine::Vec3;

struct Plate : ::testing::Test {
  engine::World world;
  engine::GameObject* camera = nullptr;
  engine::GameObject* player = nullptr;
  game::SyncPlayer* sync = nullptr;
  game::Look_at* look = nullptr;
  engine::NamePlate* plate = nullptr;

  // The canvas is a child of the player, 2 above its origin. The player has no name yet, so a test
  // can set one before the first frame.
  void SetUp() override {
    camera = world.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    player = world.CreateObject("Player 2");
    sync = player->AddComponent<game::SyncPlayer>();
    player->AddComponent<game::SyncPlayerHP>();
    engine::GameObject* canvas = world.CreateObject("NamePlate", player);
    canvas->transform().SetLocalPosition(Vec3(0, 2, 0));
    plate = canvas->AddComponent<engine::NamePlate>();
    look = canvas->AddComponent<game::Look_at>();
  }
  // The camera is kept at the plate's height of 2, so the argument is the exact distance between
  // the two.
  void PlaceCamera(float distance) { camera->transform().SetPosition(Vec3(0, 2, distance)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
};

TEST_F(Plate, FadesOutTooNearOrTooFarAndInOverOneSecondAtTen) {
  struct Case {
    float distance;
    float alphaAfterOneSecond;
  };
  // Values just outside the visible range on both sides, 2.9 and 40.1, stay at 0; 10 lies inside.
  const Case cases[] = {{2.9f, 0}, {40.1f, 0}, {10, 1}};
  for (const Case& c : cases) {
    // The world is shared by the cases, so the fade is put back to 0 and starts anew.
    look->TransparencyImage = 0;
    PlaceCamera(c.distance);
    Frames(25);
    if (c.alphaAfterOneSecond > 0) {
      EXPECT_LT(look->TransparencyImage, 0.9f) << c.distance;  // still fading in at half a second
    }
    // 25 + 26 frames of 0.02 s are 1.02 s; the extra frame keeps rounding from ending the fade
    // just below 1.
    Frames(26);
    EXPECT_FLOAT_EQ(look->TransparencyImage, c.alphaAfterOneSecond) << c.distance;
    EXPECT_FLOAT_EQ(plate->alpha, c.alphaAfterOneSecond) << c.distance;
  }
}

TEST_F(Plate, AWallBetweenHidesThePlate) {
  PlaceCamera(10);
  Frames(60);
  ASSERT_FLOAT_EQ(look->TransparencyImage, 1);
  engine::GameObject* wall = world.CreateObject("Wall");
  wall->transform().SetPosition(Vec3(0, 2, 5));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(4, 4, 0.5f));
  Frames(30);
  EXPECT_TRUE(look->OutOffSight);
  EXPECT_FLOAT_EQ(look->TransparencyImage, 0);
}

TEST_F(Plate, TurnsAboutTheVerticalOnlyTowardTheCamera) {
  camera->transform().SetPosition(Vec3(10, 30, 0));
  Frames(1);
  // The camera is 28 above the plate and straight along x: yaw goes to 90 and the height must not
  // leak into the pitch.
  const Vec3 e = look->transform().eulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 90, 1e-3f);
}

TEST_F(Plate, ANameThatArrivesWithinTheFirstSecondIsShownALaterOneNever) {
  PlaceCamera(10);
  sync->SyncPlayerName = std::string("Lena");
  Frames(60);
  EXPECT_EQ(plate->text, "Lena");

  engine::GameObject* late = world.CreateObject("Player 3");
  auto* lateSync = late->AddComponent<game::SyncPlayer>();
  engine::GameObject* canvas = world.CreateObject("NamePlate", late);
  auto* latePlate = canvas->AddComponent<engine::NamePlate>();
  canvas->AddComponent<game::Look_at>();
  // 60 frames are 1.2 s, past the first second in which a name is still taken; the player above
  // had its name before the first frame.
  Frames(60);
  lateSync->SyncPlayerName = std::string("Oleg");
  Frames(60);
  EXPECT_EQ(latePlate->text, "");
}

TEST_F(Plate, AHostShowsNoPlates) {
  PlaceCamera(10);
  engine::net::NetSystem& net = engine::net::NetSystem::Of(world);
  ASSERT_TRUE(net.StartServerLocal({}));
  Frames(2);
  EXPECT_FALSE(plate->enabled());
  net.StopServer();
}

// A car whose gauges are plain fields, so a test sets the values and the next frame reads them
// through the VehicleCameraFeed interface.
struct FakeCar : engine::Component, game::VehicleCameraFeed {
  bool driving = true;
  int speedCar = 0;
  float rpm = 0, wheel = 0;
  bool UseVehiclePlayer() const override { return driving; }
  int SpeedCar() const override { return speedCar; }
  float Rpm() const override { return rpm; }
  float SteeringAngle() const override { return wheel; }
};

TEST(CameraViewVehicle, FieldOfViewRunsFrom55To70WithSpeedAndRpm) {
  struct Case {
    float speed, rpm, fov;
  };
  // The cases fit a speed range of 0 to 100 and an rpm range of 1000 to 8500, clamped at both
  // ends. The middle case is half of both, 50 / 100 and (4750 - 1000) / 7500, so it gives 55 + 0.5
  // * 15 = 62.5.
  const Case cases[] = {{0, 0, 55}, {0, 1000, 55}, {50, 4750, 62.5f}, {100, 8500, 70}, {300, 20000, 70}, {-20, 0, 55}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(game::CameraViewVehicle::FieldOfView(55, c.speed, c.rpm), c.fov);
}

TEST(CameraViewVehicle, FollowsTheDrivenCarsGaugesAndWheel) {
  engine::World world;
  engine::GameObject* car = world.CreateObject("Vehicle 4");
  auto* feed = car->AddComponent<FakeCar>();
  engine::GameObject* inCar = world.CreateObject("CarCamera", car);
  auto* cam = inCar->AddComponent<engine::Camera>();
  // Nothing links the view to the car by hand: it has to find the feed on its parent and the
  // camera on its own object.
  auto* view = inCar->AddComponent<game::CameraViewVehicle>();
  world.Frame(0.02f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 55);
  feed->speedCar = 100;
  feed->rpm = 8500;
  feed->wheel = 300;
  world.Frame(0.02f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70);
  EXPECT_FLOAT_EQ(view->angle, 30);
  EXPECT_NEAR(inCar->transform().localEulerAngles().x, 12, 1e-3f);
  feed->driving = false;
  feed->speedCar = 0;
  world.Frame(0.02f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70);  // not driven by this player: left alone
}

}  // namespace
