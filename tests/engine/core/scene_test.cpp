// Scenes, surviving objects, templates and folder listing.
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace engine;

namespace {

TEST(Scenes, SingleModeLoadReplacesObjectsButKeepsSurvivors) {
  World world;
  // Scene indices follow the order of registration, so "Menu" is 0 and "Map" is 1. The index
  // checks below depend on that order.
  world.RegisterScene("Menu", [](World& w) { w.CreateObject("MenuUI"); });
  world.RegisterScene("Map", [](World& w) {
    GameObject* rig = w.CreateObject("CameraRig");
    GameObject* cam = w.CreateObject("Main Camera", rig);
    cam->SetTag("MainCamera");
  });
  ASSERT_TRUE(world.LoadSceneNow(0));
  GameObject* net = world.CreateObject("NetMenager");
  world.DontDestroyOnLoad(net);
  std::vector<int> loaded;
  // Added after the first scene is already loaded, so the listener hears only of "Map", index 1.
  world.AddSceneLoadedListener([&](int i) { loaded.push_back(i); });

  EXPECT_TRUE(world.LoadScene("Map"));
  EXPECT_NE(world.Find("MenuUI"), nullptr) << "loading waits for the end of the frame";
  world.Frame(0.02f);
  EXPECT_EQ(world.Find("MenuUI"), nullptr);
  EXPECT_EQ(world.Find("NetMenager"), net);
  EXPECT_EQ(world.activeSceneName(), "Map");
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_EQ(loaded, std::vector<int>{1});
  ASSERT_NE(world.MainCamera(), nullptr);
  // The camera is looked up by its tag, and its root is the rig, so the parent link made in the
  // scene function holds.
  EXPECT_EQ(world.MainCamera()->transform().root()->gameObject()->name(), "CameraRig");
  EXPECT_FALSE(world.LoadScene("Nowhere"));
  EXPECT_FALSE(world.LoadScene(7));
}

TEST(Resources, FolderListingIsInNameOrder) {
  World world;
  auto make = [](World& w) { return w.CreateObject("x"); };
  // Registered out of order. The list leaves out the other folder and the deeper "Sub/deep", and
  // sorts by character code, so the capital R comes before the small w.
  for (const char* p : {"PrefWeapons/weapon_2_1", "PrefWeapons/weapon_0_2", "PrefWeapons/Rocket",
                        "PrefWeapons/weapon_0_1", "PrefEffects/TrailBullet", "PrefWeapons/Sub/deep"}) {
    world.resources().RegisterTemplate(p, make);
  }
  const std::vector<std::string> expected = {"PrefWeapons/Rocket", "PrefWeapons/weapon_0_1",
                                             "PrefWeapons/weapon_0_2", "PrefWeapons/weapon_2_1"};
  EXPECT_EQ(world.resources().List("PrefWeapons"), expected);
}

TEST(Transforms, WorldPoseComposesThroughParents) {
  World world;
  GameObject* p = world.CreateObject("P");
  p->transform().SetPosition({10, 0, 0});
  // A yaw of 90 turns the child's local +z into world +x, so its offset of 1 lands at 10 + 1 = 11
  // on x and 0 on z.
  p->transform().SetRotation(Euler(0, 90, 0));
  GameObject* c = world.CreateObject("C", p);
  c->transform().SetLocalPosition({0, 0, 1});
  Vec3 wp = c->transform().position();
  EXPECT_NEAR(wp.x, 11, 1e-5);
  EXPECT_NEAR(wp.z, 0, 1e-5);
  c->transform().SetParent(nullptr);  // keeps its world pose
  EXPECT_NEAR(c->transform().position().x, 11, 1e-5);
  EXPECT_NEAR(Angle(c->transform().rotation(), Euler(0, 90, 0)), 0, 1e-3);
}

TEST(Randomness, SameSeedSameNumbersAndRangesIncludeBothEnds) {
  Random a(7), b(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int x = a.Range(14, 26);
    EXPECT_EQ(x, b.Range(14, 26));
    ASSERT_GE(x, 14);
    ASSERT_LE(x, 26);
    sawLow |= x == 14;
    sawHigh |= x == 26;
    Vec2 d = a.InsideUnitCircle();
    // The result is dropped, but the draw is needed: both generators must use up the same numbers,
    // or the next Range comparison would fail.
    b.InsideUnitCircle();
    ASSERT_LE(glm::length(d), 1.0f + 1e-6f);
  }
  // The range holds 13 values, so 2000 draws reach both ends with near certainty, and the fixed
  // seed makes the outcome the same on each run.
  EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
