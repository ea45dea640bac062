/*
 * Checks which camera a world shows and whether its matrices put points where a viewer expects
 * them. The choice is tested by switching components and whole objects on and off and asking again
 * after each step. The matrices are tested by projecting points at known places around the camera.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/visual/camera.h"

namespace {

using namespace engine;

Camera* AddCamera(World& w, const char* name, float depth, bool main) {
  GameObject* o = w.CreateObject(name);
  if (main) o->SetTag("MainCamera");
  auto* c = o->AddComponent<Camera>();
  c->depth = depth;
  return c;
}

TEST(ActiveCamera, HighestDepthWinsThenTheLastSwitchedOn) {
  World w;
  EXPECT_EQ(ActiveCamera(w), nullptr);
  Camera* main = AddCamera(w, "Main", 0, true);
  Camera* shop = AddCamera(w, "ShopCamera", 0, false);
  shop->SetEnabled(false);
  EXPECT_EQ(ActiveCamera(w), main);
  EXPECT_EQ(Camera::Main(w), main);
  shop->SetEnabled(true);  // the shop opens
  EXPECT_EQ(ActiveCamera(w), shop);
  shop->gameObject()->SetActive(false);  // and closes
  EXPECT_EQ(ActiveCamera(w), main);
  Camera* car = AddCamera(w, "InCar", 1, false);
  shop->gameObject()->SetActive(true);
  EXPECT_EQ(ActiveCamera(w), car) << "a higher depth wins whatever came later";
  car->SetEnabled(false);
  // Depth is equal again between the shop and the main camera, and the shop was switched on later,
  // so it wins.
  EXPECT_EQ(ActiveCamera(w), shop);
  // Switching off and on again makes the main camera the latest, which turns the tie around.
  main->SetEnabled(false);
  main->SetEnabled(true);
  EXPECT_EQ(ActiveCamera(w), main);
}

TEST(Camera, LooksAlongItsForwardAxis) {
  World w;
  Camera* c = AddCamera(w, "Main", 0, true);
  c->transform().SetPosition({1, 2, 3});
  c->transform().SetEulerAngles({0, 90, 0});  // facing +x
  Vec4 ahead = c->ProjectionMatrix(1) * c->ViewMatrix() * Vec4(11, 2, 3, 1);
  // A positive w means the point is in front of the camera, a negative one behind it. The sign is
  // checked first, because dividing by w would hide the difference.
  EXPECT_GT(ahead.w, 0);
  EXPECT_NEAR(ahead.x / ahead.w, 0, 1e-4f);
  EXPECT_NEAR(ahead.y / ahead.w, 0, 1e-4f);
  Vec4 behind = c->ProjectionMatrix(1) * c->ViewMatrix() * Vec4(-9, 2, 3, 1);
  EXPECT_LT(behind.w, 0);
  // Facing +x, the camera's right is -z: it must land on the right of the picture, up on top.
  Vec4 right = c->ProjectionMatrix(1) * c->ViewMatrix() * Vec4(11, 2, 2, 1);
  EXPECT_GT(right.x / right.w, 0.05f);
  Vec4 up = c->ProjectionMatrix(1) * c->ViewMatrix() * Vec4(11, 3, 3, 1);
  EXPECT_GT(up.y / up.w, 0.05f);
}

TEST(Camera, FarClipBoundsTheDepthRange) {
  World w;
  Camera* c = AddCamera(w, "Main", 0, true);
  c->farClipPlane = 50;
  // From the origin, looking along +z, z is the distance itself, so a far plane of 50 must map 49
  // below 1 and 51 above it.
  auto ndcZ = [&](float z) {
    Vec4 p = c->ProjectionMatrix(1) * c->ViewMatrix() * Vec4(0, 0, z, 1);
    return p.z / p.w;
  };
  EXPECT_LT(ndcZ(49), 1);
  EXPECT_GT(ndcZ(51), 1);
}

}  // namespace
