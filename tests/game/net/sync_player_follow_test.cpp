// How a remote view follows its owner: the speed samples of the queue, walking and jumping to
// the head of the queue, thinning while paused, the mode choice by camera, and the thresholds.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/ragdoll_switch.h"
#include "game/foundation/weapon_parameters.h"
#include "game/net/sync_player.h"

namespace {

using engine::Vec3;

// Feeds positions and synchronised values by hand to one remote view of a player and checks what
// the next frames make of them; no server or client runs. Queued positions are stored with a speed
// sample each, and a frame then walks or jumps toward the head of the queue, or just thins it
// while StopSyncTransform is set. SetUp runs one frame so that the view has started, and clears
// its camera so that a test wanting one sets its own. The last tests follow the weapon model and
// the ragdoll.
struct ViewFixture : ::testing::Test {
  engine::World world;
  game::SyncPlayer* view = nullptr;

  void SetUp() override {
    engine::GameObject* o = world.CreateObject("Player 2");
    o->AddComponent<engine::CharacterController>();
    view = o->AddComponent<game::SyncPlayer>();
    world.Frame(0.02f);  // starts as a remote view of a client: smooth
    view->cameraPlayer = nullptr;
  }
};

TEST_F(ViewFixture, SpeedSamplesAverageWithThePreviousOne) {
  ASSERT_TRUE(view->useHistorycallLerping);
  view->QueuePosition(Vec3(0, 0, 0.6f));
  view->QueuePosition(Vec3(0, 0, 0.4f));
  ASSERT_EQ(view->syncPosSpeed.size(), 2u);
  EXPECT_FLOAT_EQ(view->syncPosSpeed[0], 0.6f);
  // The sample is the distance from the view, still at the origin, averaged with the previous
  // sample: (0.4 + 0.6) / 2 = 0.5. Measured between the two positions it would be (0.2 + 0.6) / 2
  // = 0.4.
  EXPECT_FLOAT_EQ(view->syncPosSpeed[1], 0.5f);
  world.Frame(0.1f);
  EXPECT_NEAR(view->lerpRate, 0.6f / 0.23f, 1e-4);
  // The rate of 0.6 / 0.23 is about 2.61 per second, so a frame of 0.1 s walks 0.261 of the 0.6.
  EXPECT_NEAR(view->transform().position().z, 0.1f * 0.6f / 0.23f, 1e-3) << "walked toward the first";
}

TEST_F(ViewFixture, FarPositionsAreTakenAtOnceNearOnesWalked) {
  view->QueuePosition(Vec3(5, 0, 0));
  world.Frame(0.02f);
  EXPECT_NEAR(view->transform().position().x, 5, 1e-4);
  // Both lists are emptied together because they run in parallel. The next sample then has no
  // previous one to average with and is the plain distance of 2.
  view->syncPosList.clear();
  view->syncPosSpeed.clear();
  view->QueuePosition(Vec3(5, 0, 2));
  world.Frame(0.1f);
  EXPECT_NEAR(view->transform().position().z, 0.1f * 2 / 0.23f, 1e-3);
}

TEST_F(ViewFixture, APausedViewThinsItsQueueKeepingTheNewest) {
  for (int i = 1; i <= 5; ++i) view->QueuePosition(Vec3(static_cast<float>(i), 0, 0));
  view->StopSyncTransform = true;
  world.Frame(0.02f);
  // One pass drops every other entry from the front, 1 and 3, but spares the newest: 5 stays
  // although its turn would come next.
  ASSERT_EQ(view->syncPosList.size(), 3u);
  EXPECT_EQ(view->syncPosList[0].x, 2);
  EXPECT_EQ(view->syncPosList[1].x, 4);
  EXPECT_EQ(view->syncPosList[2].x, 5);
  // The passes go on from 2, 4, 5 to 4, 5 and then to 5 alone, which further passes leave in
  // place.
  for (int i = 0; i < 5; ++i) world.Frame(0.02f);
  ASSERT_EQ(view->syncPosList.size(), 1u);
  EXPECT_EQ(view->syncPosList[0].x, 5);
  EXPECT_EQ(view->transform().position().x, 0) << "a paused view does not move";
}

TEST_F(ViewFixture, DistantOrUnseenViewsSnap) {
  engine::GameObject* cam = world.CreateObject("Camera");  // at the origin, looking along +z
  view->cameraPlayer = cam;
  struct Case {
    Vec3 at;
    bool smooth;
  };
  // 140 ahead is too far and 20 behind is out of sight, so both snap. 8 behind is out of sight
  // too, but near enough to stay smooth.
  for (const Case& c : {Case{{0, 0, 140}, false}, Case{{0, 0, -20}, false}, Case{{0, 0, -8}, true},
                        Case{{0, 0, 60}, true}, Case{{0, 0, 8}, true}}) {
    view->transform().SetPosition(c.at);
    view->ChooseFollowMode();
    EXPECT_EQ(view->useHistorycallLerping, c.smooth) << c.at.z;
  }
}

TEST_F(ViewFixture, ASnappedViewDropsItsQueue) {
  view->QueuePosition(Vec3(1, 0, 0));
  view->useHistorycallLerping = false;
  // The arriving position empties the queue, including the one stored earlier, so no old point is
  // left to walk to when smoothing returns.
  view->QueuePosition(Vec3(2, 0, 0));
  EXPECT_TRUE(view->syncPosList.empty());
  EXPECT_TRUE(view->syncPosSpeed.empty());
}

TEST(SyncPlayerThresholds, ChangesCountOnlyBeyondTheirThreshold) {
  EXPECT_FALSE(game::SyncPlayer::CheckThreshold(10.5f, 10, 1));
  EXPECT_TRUE(game::SyncPlayer::CheckThreshold(11.5f, 10, 1));
  EXPECT_TRUE(game::SyncPlayer::CheckThreshold(0, 359, 1)) << "a wrap is a change of 359";
  EXPECT_FALSE(game::SyncPlayer::CheckThreshold(0.05f, 0, 0.1f));
}

}  // namespace

namespace {

struct ShownFixture : ViewFixture {
  void SetUp() override {
    // The name ends in the gun type and index, so SyncIdTypeGun 0 and SyncIdGun 1 select this
    // model. It is registered before the base SetUp runs the view's first frame.
    world.resources().RegisterTemplate("PrefWeapons/weapon_0_1", [](engine::World& w) {
      engine::GameObject* o = w.CreateObject("weapon_0_1");
      o->AddComponent<game::WeaponParameters>();
      return o;
    });
    ViewFixture::SetUp();
    view->PlayerAction = view->gameObject()->AddComponent<engine::AudioSource>();
  }
};

TEST_F(ShownFixture, BareHandsRemoveTheModelAndTheSameWeaponComesBackWithItsSound) {
  view->SyncIdWeapon = 1;
  view->SyncIdTypeGun = 0;
  view->SyncIdGun = 1;
  world.Frame(0.02f);
  ASSERT_TRUE(view->_WeaponParameters);
  EXPECT_EQ(view->LastViewSound(), "Sound/Player/SndWeaponChange");

  view->SyncIdWeapon = 0;
  world.Frame(0.02f);
  // The second frame gives the removed model time to leave the world before the objects are
  // counted.
  world.Frame(0.02f);
  EXPECT_FALSE(view->_WeaponParameters) << "bare hands show no model";
  EXPECT_EQ(world.FindObjectsOfType<game::WeaponParameters>().size(), 0u);

  view->SyncIdWeapon = 1;  // type and index never changed meanwhile
  world.Frame(0.02f);
  EXPECT_TRUE(view->_WeaponParameters);
  // Exactly one model: the earlier one must not be left beside the new one.
  EXPECT_EQ(world.FindObjectsOfType<game::WeaponParameters>().size(), 1u);
}

TEST_F(ViewFixture, ARagdolledViewPausesAndFollowsAgainTwoSecondsAfterStandingUp) {
  view->gameObject()->AddComponent<engine::RagdollSwitch>();
  view->SyncActiveRagdoll = true;
  world.Frame(0.02f);
  EXPECT_TRUE(view->RagdollShown());
  EXPECT_TRUE(view->StopSyncTransform);

  view->SyncActiveRagdoll = false;
  world.Frame(0.02f);
  EXPECT_FALSE(view->RagdollShown());
  EXPECT_TRUE(view->StopSyncTransform) << "the body settles first";
  for (int i = 0; i < 95; ++i) world.Frame(0.02f);  // 1.9 s
  EXPECT_TRUE(view->StopSyncTransform);
  // These frames reach 2.1 s, so the end of the pause must fall between 1.9 s and here.
  for (int i = 0; i < 10; ++i) world.Frame(0.02f);
  EXPECT_FALSE(view->StopSyncTransform);
}

}  // namespace
