// The "Map" scene: the city's ground and raised ground where the table puts them, roads kept
// clear, respawn points on free ground, test targets that take damage, and the camera rig.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/character/camera_behaviour.h"
#include "game/content/city_layout.h"
#include "game/content/content.h"
#include "game/content/damage_dummy.h"

namespace {

using engine::Vec3;
namespace city = game::city;

// Fixture that loads the real scene into a fresh world for each test. A failed load is fatal in
// SetUp, so gtest skips the test body instead of probing an empty world.
struct Map : ::testing::Test {
  engine::World world;
  void SetUp() override {
    // The empty Menu scene takes index 0, so that Map gets index 1, the one loaded below. Swapping
    // the two registrations would load the empty scene.
    world.RegisterScene("Menu", [](engine::World&) {});
    world.RegisterScene("Map", game::BuildMapScene);
    ASSERT_TRUE(world.LoadSceneNow(1));
  }
  // Height of whatever is first hit straight down from high above (x, z).
  std::optional<float> GroundAt(float x, float z, Vec3* normal = nullptr) {
    // The ray starts at y 100 and is 200 long, so it reaches down to y -100. It reports the
    // topmost collider, roofs included, and gives nullopt where nothing is hit; normal is written
    // only on a hit.
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(world, Vec3(x, 100, z), engine::kDown, hit, 200)) return std::nullopt;
    if (normal) *normal = hit.normal;
    return hit.point.y;
  }
};

TEST_F(Map, GroundAndRaisedGroundAreWhereTheTableSays) {
  struct Case {
    const char* what;
    float x, z, height;
  };
  // Ramp rows probe the midpoint, so the expected height is the mean of both ends: 2 on the ramp
  // from 0 to 4, and 6 on the hill ramp from 4 to 8.
  const Case cases[] = {
      {"north-west corner", -19, -11, 0},
      {"south-east corner (upper town)", 458, -418, 4},
      {"north-east corner", 458, -11, 0},
      {"avenue 90", 90, -60, 0},
      {"street -200", 230, -200, 0},
      {"park terrace", 135, -155, 2},
      {"upper town avenue", 360, -380, 4},
      {"upper town street", 300, -380, 4},
      {"hill", 405, -348, 8},
      {"middle of the avenue ramp", 360, -308.5f, 2},
      {"middle of the park ramp", 135, -123, 1},
      {"middle of the hill ramp", 377, -348, 6},
  };
  for (const Case& c : cases) {
    auto h = GroundAt(c.x, c.z);
    // Must be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(h) << c.what;
    EXPECT_NEAR(*h, c.height, 0.05f) << c.what;
  }
}

TEST_F(Map, RampsAreWalkableSlopes) {
  for (const city::Ramp& r : city::TheCity().ramps) {
    Vec3 normal;
    ASSERT_TRUE(GroundAt((r.x0 + r.x1) / 2, (r.z0 + r.z1) / 2, &normal)) << r.name;
    // For a unit normal, y is the cosine of the angle to straight up: 0.966 gives about 15
    // degrees. The clamp keeps a value rounded just above 1 from turning acos into NaN.
    const float slope = std::acos(engine::Clamp(normal.y, -1, 1)) * engine::kRad2Deg;
    // The lower bound catches a ray that landed on flat ground, where the slope would be 0,
    // instead of on the ramp.
    EXPECT_GT(slope, 3) << r.name;
    EXPECT_LT(slope, 25) << r.name;  // the capsule mover climbs up to 45
  }
}

// A person-sized capsule walking at 6 m/s under gravity, the way the character moves.
struct Walker {
  engine::CharacterController* capsule;
  float vy = 0;
  void Step(engine::World& w, Vec3 dir) {
    const float dt = 0.02f;
    // On the ground a small constant downward speed keeps the capsule pressed to the slope; in the
    // air it gains 12 * 0.02 = 0.24 m/s per step.
    vy = capsule->isGrounded() ? -1.0f : vy - 12 * dt;
    capsule->Move((dir * 6.0f + Vec3(0, vy, 0)) * dt);
    w.Frame(dt);
  }
};

TEST_F(Map, APersonWalksUpTheAvenueRampOntoTheUpperTownAndUpTheHill) {
  engine::GameObject* o = world.CreateObject("Walker");
  o->transform().SetPosition(Vec3(360, 0.05f, -285));
  auto* capsule = o->AddComponent<engine::CharacterController>();
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.3f);
  // Half the height as the centre puts the capsule's bottom at the object's position, so
  // position.y can be compared directly with ground heights.
  capsule->SetCenter(Vec3(0, 0.9f, 0));
  Walker walker{capsule};
  // A step covers 6 * 0.02 = 0.12 m, so the 65 m from z -285 to -350 need about 542 steps. The
  // limit of 1000 ends the loop if the capsule gets stuck, and the next check then fails.
  for (int i = 0; i < 1000 && o->transform().position().z > -350; ++i) walker.Step(world, Vec3(0, 0, -1));
  EXPECT_LT(o->transform().position().z, -349);
  EXPECT_NEAR(o->transform().position().y, 4, 0.15f);  // on the plateau, not stuck at its wall
  // East along the hill ramp, 4 to 8.
  for (int i = 0; i < 1000 && o->transform().position().x < 395; ++i) walker.Step(world, Vec3(1, 0, 0));
  EXPECT_GT(o->transform().position().x, 394);
  EXPECT_NEAR(o->transform().position().y, 8, 0.15f);
}

TEST_F(Map, BuildingsStayOffTheRoadsAndInsideTheCity) {
  const auto roads = city::Roads(city::TheCity());
  const auto buildings = city::Buildings(city::TheCity());
  EXPECT_GT(buildings.size(), 60u);
  for (const city::Building& b : buildings) {
    const float x0 = b.center.x - b.size.x / 2, x1 = b.center.x + b.size.x / 2;
    const float z0 = b.center.z - b.size.z / 2, z1 = b.center.z + b.size.z / 2;
    EXPECT_GE(x0, city::kMinX);
    EXPECT_LE(x1, city::kMaxX);
    EXPECT_GE(z0, city::kMinZ);
    EXPECT_LE(z1, city::kMaxZ);
    EXPECT_GE(b.size.y, 6);
    for (const city::RoadPiece& r : roads) {
      // The comparisons are strict, so a building may share an edge with a road: with x0 = 10 and
      // r.x1 = 10, x0 < r.x1 is false and there is no overlap.
      const bool overlap = x1 > r.x0 && x0 < r.x1 && z1 > r.z0 && z0 < r.z1;
      EXPECT_FALSE(overlap) << "building at " << b.center.x << ", " << b.center.z;
    }
  }
}

TEST_F(Map, RespawnPointsStandOnFreeGround) {
  engine::GameObject* root = world.Find("PointSpawnPlayer");
  ASSERT_NE(root, nullptr);
  ASSERT_GE(root->transform().childCount(), 4);
  for (int i = 0; i < root->transform().childCount(); ++i) {
    const Vec3 p = root->transform().GetChild(i)->position();
    auto h = GroundAt(p.x, p.z);
    ASSERT_TRUE(h);
    // GroundAt returns the topmost surface, so a point placed under a roof fails here as well as
    // one at the wrong height.
    EXPECT_NEAR(p.y, *h + 0.1f, 1e-3f);
    // The sphere spans 0.6 to 1.6 m above the ground, so it finds walls and props at body height
    // without touching the ground itself.
    EXPECT_TRUE(engine::Physics::OverlapSphere(world, p + Vec3(0, 1, 0), 0.5f).empty()) << "spawn point " << i;
  }
}

TEST_F(Map, TestTargetsAreEnemiesThatTakeDamageAndStandUpAgain) {
  auto targets = world.FindGameObjectsWithTag("Enemy");
  ASSERT_GE(targets.size(), 3u);
  engine::GameObject* t = targets.front();
  EXPECT_EQ(t->transform().root(), &t->transform());  // hits message the root of what they strike
  auto* dummy = t->GetComponent<game::DamageDummy>();
  ASSERT_TRUE(t->SendMessage("ApplyDamage", 30));
  EXPECT_EQ(dummy->health, 70);
  // The hit is far larger than the 70 left, which shows that health stops at 0 instead of going
  // negative.
  t->SendMessage("ApplyDamage", 500);
  EXPECT_EQ(dummy->health, 0);
  // The collider is off while the target is down and must come back together with the health, as
  // checked after the wait.
  EXPECT_FALSE(t->GetComponent<engine::Collider>()->enabled());
  for (int i = 0; i < 160; ++i) world.Frame(0.02f);  // 3.2 s
  EXPECT_EQ(dummy->health, 100);
  EXPECT_TRUE(t->GetComponent<engine::Collider>()->enabled());
}

TEST_F(Map, TheCameraRigIsTheMainCamerasRoot) {
  game::CameraBehaviour* rig = game::FindCameraRig(world);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->gameObject()->name(), "CameraRig");
  engine::Transform* yaw = rig->transform().GetChild(0);
  engine::Transform* pitch = yaw->GetChild(0);
  EXPECT_EQ(pitch->GetChild(0)->gameObject(), world.MainCamera());
  // The pivots are read after one frame has run, while the hierarchy above is already in place
  // when the scene is loaded.
  world.Frame(0.02f);
  EXPECT_EQ(rig->camPivot[0].Get(), yaw->gameObject());
  EXPECT_EQ(rig->camPivot[1].Get(), pitch->gameObject());
}

}  // namespace
