// The person in the offline game, on the real player template and the Map scene: requests go
// through the networked player to the host's own server, health changes there, and the character
// sees the result.
#include <gtest/gtest.h>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/character/camera_behaviour.h"
#include "game/character/controller_button.h"
#include "game/character/player_controller.h"
#include "game/content/content.h"
#include "game/content/damage_dummy.h"
#include "game/content/player_template.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "tests/game/net/net_game_fixture.h"

namespace {

using game::PlayerController;
using game::SyncPlayer;
using game::SyncPlayerHP;

// Starts the offline game from the real scenes and templates, then changes health or calls the
// character's methods and checks the networked value. SetUp registers the content before the first
// scene loads, names the player template before the server starts, and lets a frame pass before
// the client joins. It then runs frames until the local player exists and keeps its components in
// me, pc and hp. Server and client share one world, so a request and its result are seen on the
// same instance.
struct OfflinePerson : ::testing::Test {
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  engine::World world{3};
  // Declared after the store and the world, so it is destroyed before them, while both still
  // exist.
  game::ScopedPlayerPrefs bind{world, *store};
  engine::net::NetSystem& net = engine::net::NetSystem::Of(world);
  SyncPlayer* me = nullptr;
  PlayerController* pc = nullptr;
  SyncPlayerHP* hp = nullptr;

  void SetUp() override {
    engine::log::SetQuiet(true);
    engine::PhysicsSystem::Of(world);
    engine::AnimationSystem::Install(world);
    game::RegisterScenes(world);
    game::RegisterPlayerTemplate(world);
    game::RegisterWeaponContent(world);
    world.LoadSceneNow(0);
    net.RegisterSpawnable(std::string(game::kPlayerTemplatePath));
    net.playerTemplate = std::string(game::kPlayerTemplatePath);
    net.onlineScene = "Map";
    ASSERT_TRUE(net.StartServerLocal(nettest::Config()));
    world.Frame(0.02f);
    ASSERT_TRUE(net.StartLocalClient());
    // Waits at most 100 frames, 2 s of game time, and stops once a local player is found; the
    // assertion below catches the case where none came.
    for (int i = 0; i < 100 && !me; ++i) {
      world.Frame(0.02f);
      for (auto* p : world.FindObjectsOfType<SyncPlayer>()) {
        if (p->isLocalPlayer()) me = p;
      }
    }
    ASSERT_NE(me, nullptr);
    Frames(10);
    pc = me->gameObject()->GetComponent<PlayerController>();
    hp = me->gameObject()->GetComponent<SyncPlayerHP>();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(hp, nullptr);
  }
  void TearDown() override {
    net.StopClient();
    net.StopServer();
    engine::log::SetQuiet(false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
};

TEST_F(OfflinePerson, StandsOnTheCityAtTheFirstRespawnPointWithTheCameraOnIt) {
  const engine::Vec3 p = me->transform().position();
  EXPECT_NEAR(p.z, -110, 3);
  EXPECT_NEAR(p.y, 0, 0.2f);
  EXPECT_TRUE(pc->enabled());
  game::CameraBehaviour* rig = game::FindCameraRig(world);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->PointCam.Get(), pc->PointCam.Get());
  EXPECT_EQ(hp->CurrentHP.value(), 100);
}

TEST_F(OfflinePerson, MedicineKitHealsThroughTheServer) {
  store->SetInt(game::KeyItemPurchased(1), 2);
  // The health is lowered on the server's own value, leaving 70 to heal. Two kits are in the
  // store, so the 1 checked at the end shows that one use takes exactly one kit.
  hp->CurrentHP = 30;
  Frames(2);
  pc->UseMedicine();
  // No frame passes between the request and this check: on the host the command has run by the
  // time the call returns.
  EXPECT_EQ(hp->CurrentHP.value(), 100);
  EXPECT_EQ(store->GetInt(game::KeyItemPurchased(1)), 1);
}

TEST_F(OfflinePerson, DeathAndRespawnRestoreFullHealth) {
  hp->CurrentHP = 0;
  // No death method is called: health at 0 and a few frames are enough to bring the ragdoll.
  Frames(5);
  EXPECT_TRUE(pc->Ragdolled());
  pc->RespPlayer();
  EXPECT_EQ(hp->CurrentHP.value(), 100);
  // The character keeps its own copy of the health, which is given these frames to follow the
  // networked value.
  Frames(5);
  EXPECT_EQ(pc->CurrentHPTemp, 100);
}

TEST_F(OfflinePerson, AnEnemysHitNamesThePlayerItselfAndChangesNothing) {
  // The result is checked too, so the unchanged health cannot come from a message nobody took. A
  // hit that counted would leave 100 - 35 = 65.
  EXPECT_TRUE(me->gameObject()->SendMessage("ApplyDamage", 35));
  Frames(2);
  EXPECT_EQ(hp->CurrentHP.value(), 100);
}

}  // namespace
