// The networked player's actions in the offline game (commands run at once on the host, remote
// calls reach its own client) and over UDP on 127.0.0.1 from a joined client.
#include <gtest/gtest.h>

#include <limits>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/visual/particle_effect.h"
#include "game/foundation/weapon_parameters.h"
#include "game/character/projectile.h"
#include "game/content/weapon_templates.h"
#include "tests/game/net/net_game_fixture.h"

namespace {

using game::GameManager;
using game::SyncPlayer;
using game::SyncPlayerHP;
using nettest::GameProcess;

// Every test here starts from a new host process holding two players in one world: me, which
// belongs to the local client, and other, which has no owner. Commands take effect before the call
// returns, so the tests can read health on the next line without running a frame.
struct OfflineActions : ::testing::Test {
  GameProcess game;
  SyncPlayer* me = nullptr;
  SyncPlayer* other = nullptr;
  void SetUp() override {
    engine::log::SetQuiet(true);
    ASSERT_TRUE(game.Offline());
    me = game.LocalPlayer();
    // The host must be up and its local player found before this spawn. SpawnOnServer yields null
    // when the object or its component is not there, which the next line turns into a failure of
    // the setup.
    other = game.SpawnOnServer<SyncPlayer>("Test/Player");
    ASSERT_NE(other, nullptr);
  }
  // GoogleTest runs this even after a failed assertion in SetUp, so the quiet setting does not
  // leak into later tests.
  void TearDown() override { engine::log::SetQuiet(false); }
  SyncPlayerHP* HP(SyncPlayer* p) { return p->gameObject()->GetComponent<SyncPlayerHP>(); }
};

// One row of the shot table. The target is me in every row; atSelf picks who sends the request,
// and a negative damage is healing.
struct ShotCase {
  const char* what;
  bool atSelf;
  int32_t start, damage, expected;
};

TEST_F(OfflineActions, ShotsHurtOthersAndRequestsNamingTheSenderOnlyHeal) {
  const ShotCase cases[] = {
      {"another player's shot", false, 100, 30, 70},
      {"a rocket of another player", false, 100, 80, 20},
      {"a fall or an enemy names the sender", true, 100, 30, 100},
      {"one's own rocket", true, 100, 80, 100},
      {"medicine at 30", true, 30, -100, 100},
      {"medicine at full", true, 100, -100, 100},
      {"a killing shot", false, 20, 99, 0},
  };
  for (const ShotCase& c : cases) {
    // The rows share one player, so its health is set again before each request. The results are
    // held to 0..100: a shot of 99 at 20 leaves 0 rather than -79, and medicine of 100 at 30 gives
    // 100 rather than 130.
    HP(me)->CurrentHP = c.start;
    SyncPlayer* shooter = c.atSelf ? me : other;
    shooter->CallCmdPlayerShot(me->PlayerEntityName(), c.damage);
    EXPECT_EQ(HP(me)->CurrentHP.value(), c.expected) << c.what;
  }
}

TEST_F(OfflineActions, MedicineAndEnemyHitsNameThePlayerItself) {
  HP(me)->CurrentHP = 30;
  me->UseMedicine(-100);
  EXPECT_EQ(HP(me)->CurrentHP.value(), 100);
  // The medicine has already brought health to 100, so a blow that counted would show as 60 below.
  EXPECT_TRUE(me->gameObject()->SendMessage("ApplyDamage", 40));  // an enemy's blow
  EXPECT_EQ(HP(me)->CurrentHP.value(), 100);
}

TEST_F(OfflineActions, RespawnRestoresOnlyTheDead) {
  // Health of 5 is low but still alive, so the request must change nothing; at exactly 0 the same
  // request restores the full 100.
  HP(me)->CurrentHP = 5;
  me->CallCmdRespawnPlayer();
  EXPECT_EQ(HP(me)->CurrentHP.value(), 5);
  HP(me)->CurrentHP = 0;
  me->CallCmdRespawnPlayer();
  EXPECT_EQ(HP(me)->CurrentHP.value(), 100);
}

TEST_F(OfflineActions, VehicleShotsApplyAnyAmount) {
  auto* car = game.SpawnOnServer<game::SyncVehicleHP>("Test/Car");
  const std::string name = "Vehicle " + std::to_string(car->netId());
  // The vehicle command finds its target by this name, so the car is registered under the same
  // text, built from its net id, before a shot names it.
  GameManager::Of(game.world).RegiserVehicle(name, car);
  car->CurrentHP = 10;
  // 99999 is the largest amount accepted. Taken from 10 it must stop at 0 and not go negative.
  me->CallCmdVehicleShot(name, 99999);
  EXPECT_EQ(car->CurrentHP.value(), 0);
  me->CallCmdVehicleShot("Vehicle 999", 5);  // unknown: nothing happens
}

TEST_F(OfflineActions, VehicleDamageOutsideWhatTheGameSendsIsDroppedWithOneLine) {
  auto* car = game.SpawnOnServer<game::SyncVehicleHP>("Test/Car");
  const std::string name = "Vehicle " + std::to_string(car->netId());
  GameManager::Of(game.world).RegiserVehicle(name, car);
  car->CurrentHP = 300;
  // A negative amount would repair the car past its armour; more than the shop's 99999 no weapon
  // or blast sends.
  for (int32_t amount : {-50, -100, std::numeric_limits<int32_t>::min(), 100000, std::numeric_limits<int32_t>::max()}) {
    // A new capture for each amount starts its count at zero, so the 1 expected below is the line
    // of this call alone.
    engine::log::Capture log;
    me->CallCmdVehicleShot(name, amount);
    EXPECT_EQ(car->CurrentHP.value(), 300) << amount;
    EXPECT_EQ(log.Count("outside 0..99999; dropped"), 1) << amount;
  }
  // Zero is the lower end of the accepted range and takes nothing, so the two calls together give
  // 300 - 0 - 120 = 180.
  me->CallCmdVehicleShot(name, 0);
  me->CallCmdVehicleShot(name, 120);
  EXPECT_EQ(car->CurrentHP.value(), 180);
}

TEST_F(OfflineActions, PoseAimTurnAndPlaceThatAreNotNumbersAreDroppedForEveryPlayer) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The host's own player (whose claims the server trusts) and another player (whose commands the
  // server runs for its remote owner and checks).
  for (SyncPlayer* p : {me, other}) {
    // Good values go in first, so that a dropped bad one shows as the old value still standing.
    // The place is just half a unit from where the player is, a step that must be accepted for
    // both players.
    const engine::Vec3 place = p->transform().position() + engine::Vec3(0.5f, 0, 0);
    p->CmdProvidePositionToServer(place);
    p->CmdProvideRotationToServer(30);
    p->CmdBoneAbdomenX(0.25f);
    p->CmdBoneAbdomenY(-0.5f);
    p->CmdPointLookWeaponPosition(engine::Vec3(1, 2, 3));
    for (float bad : {nan, inf, -inf}) {
      // A single bad component is enough to drop the whole vector: x here, y in the aim point
      // below. A stored NaN could not slip past the later checks, because NaN compares unequal to
      // everything.
      p->CmdProvidePositionToServer(engine::Vec3(bad, 0, 0));
      p->CmdProvideRotationToServer(bad);
      p->CmdBoneAbdomenX(bad);
      p->CmdBoneAbdomenY(bad);
      p->CmdPointLookWeaponPosition(engine::Vec3(0, bad, 0));
    }
    const char* who = p == me ? "the host's own player" : "another player";
    EXPECT_EQ(p->syncPos.value(), place) << who;
    EXPECT_EQ(p->syncRot.value(), 30) << who;
    EXPECT_EQ(p->SyncBoneAbdomenX.value(), 0.25f) << who;
    EXPECT_EQ(p->SyncBoneAbdomenY.value(), -0.5f) << who;
    EXPECT_EQ(p->SyncPointLookWeapon.value(), engine::Vec3(1, 2, 3)) << who;
  }
}

TEST_F(OfflineActions, ARocketShotBuildsTheRocketOnTheShootersOwnDevice) {
  int built = 0;
  game.world.resources().RegisterTemplate("PrefWeapons/Rocket", [&](engine::World& w) {
    ++built;
    return w.CreateObject("Rocket");
  });
  // The two angles are the rocket's turn about x and about y, read back below from its Euler
  // angles.
  me->CallCmdFireBazooka(engine::Vec3(1, 2, 3), 10, 90);
  game.Frame();
  ASSERT_EQ(built, 1);
  engine::GameObject* rocket = game.world.Find("Rocket");
  ASSERT_NE(rocket, nullptr);
  EXPECT_NEAR(engine::Distance(rocket->transform().position(), engine::Vec3(1, 2, 3)), 0, 1e-5f);
  const engine::Vec3 e = rocket->transform().eulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3f);
  EXPECT_NEAR(e.y, 90, 1e-3f);
}

TEST_F(OfflineActions, ARocketBesideAPlayerHurtsByDistanceAndTheShootersOwnRocketDoesNot) {
  game::RegisterRocketTemplate(game.world);
  other->transform().SetPosition(engine::Vec3(50, 0, 0));  // out of every blast below
  game.Frame();
  struct Case {
    const char* what;
    bool ownRocket;
    float distance;
    int32_t expected;
  };
  const Case cases[] = {
      {"another player's rocket 1 away", false, 1, 20},     // (5 - 1) * 20 = 80
      {"another player's rocket 4.99 away", false, 4.99f, 100},  // the fraction of 0.01 drops: 0
      {"one's own rocket 1 away", true, 1, 100},
  };
  for (const Case& c : cases) {
    HP(me)->CurrentHP = 100;
    // The rocket is placed along x from the world origin, so a row's distance is true only while
    // me stands there.
    engine::GameObject* rocket = game.world.Instantiate("PrefWeapons/Rocket", engine::Vec3(c.distance, 0, 0));
    ASSERT_NE(rocket, nullptr);
    auto* projectile = rocket->GetComponent<game::Projectile>();
    ASSERT_NE(projectile, nullptr);
    // The shooter has to be set before Blast, since it decides whether the blast harms me or
    // counts as my own.
    projectile->SetShooter(c.ownRocket ? me : other);
    projectile->Blast();
    EXPECT_EQ(HP(me)->CurrentHP.value(), c.expected) << c.what;
    // The spent rocket is removed and a frame run before the next row places its own.
    game.world.Destroy(rocket);
    game.Frame();
  }
}

TEST(SyncPlayerSending, CommandsWhereNoClientRunsAreRefusedWithTheirName) {
  GameProcess server;
  engine::log::SetQuiet(true);
  // Only the server half is started, without StartLocalClient, so there is no client from which a
  // command could be sent.
  ASSERT_TRUE(server.net.StartServerLocal(nettest::Config()));
  server.Frame();
  auto* p = server.SpawnOnServer<SyncPlayer>("Test/Player");
  engine::log::Capture log;
  p->CallCmdPlayerShot(p->PlayerEntityName(), 10);
  p->CallCmdRespawnPlayer();
  EXPECT_TRUE(log.Contains("Command function CmdPlayerShot called on server."));
  EXPECT_TRUE(log.Contains("Command function CmdRespawnPlayer called on server."));
  engine::log::SetQuiet(false);
}

// A joined client over UDP: its medicine request travels as a real command and the healed value
// comes back in the health delta.
TEST(SyncPlayerOverUdp, MedicineFromAJoinedClientHealsOnTheServerAndComesBack) {
  engine::log::SetQuiet(true);
  GameProcess server, client;
  // Port 0 lets the system choose a free port, which the client then reads from the running
  // server.
  ASSERT_TRUE(server.net.StartServer(0, nettest::Config(), "127.0.0.1"));
  server.Frame();
  ASSERT_TRUE(client.net.StartClient("127.0.0.1", server.net.server().Port(), nettest::Config()));
  auto both = [&] {
    server.Frame();
    client.Frame();
  };
  // Both processes run on this one thread, the server first in each round. The 1 ms sleep gives
  // the packets time to cross, and the limit of 2000 rounds makes a lost reply fail the test
  // rather than hang it.
  auto pump = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      both();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return client.LocalPlayer() != nullptr; }));
  SyncPlayer* mine = client.LocalPlayer();
  // The name comes from the client's copy of the player but is looked up in the server's registry,
  // so this also needs both sides to give the player the same name.
  SyncPlayerHP* serverHP = GameManager::Of(server.world).GetPlayerHP(mine->PlayerEntityName());
  ASSERT_NE(serverHP, nullptr);
  // Each process has its own registry: the server's holds the server's copy.
  ASSERT_TRUE(serverHP->isServer());
  EXPECT_EQ(GameManager::Of(client.world).GetPlayerHP(mine->PlayerEntityName()),
            mine->gameObject()->GetComponent<SyncPlayerHP>());
  serverHP->CurrentHP = 30;
  SyncPlayerHP* clientHP = mine->gameObject()->GetComponent<SyncPlayerHP>();
  EXPECT_EQ(clientHP->CurrentHP.value(), 100);  // carried by the initial form at the spawn
  // The client must be seen at 30 first. Its health began at 100, so without this wait the check
  // after the medicine could pass before anything was healed.
  ASSERT_TRUE(pump([&] { return clientHP->CurrentHP.value() == 30; }));
  mine->UseMedicine(-100);
  ASSERT_TRUE(pump([&] { return clientHP->CurrentHP.value() == 100; }));
  EXPECT_EQ(serverHP->CurrentHP.value(), 100);
  engine::log::SetQuiet(false);
}

}  // namespace

namespace {

// Two clients over UDP: A's shot effect shows on B's view of A and not on A's own instance.
TEST(SyncPlayerOverUdp, AShotsEffectPlaysOnOtherViewsOfTheShooterOnly) {
  engine::log::SetQuiet(true);
  GameProcess server, a, b;
  ASSERT_TRUE(server.net.StartServer(0, nettest::Config(), "127.0.0.1"));
  server.Frame();
  const uint16_t port = server.net.server().Port();
  ASSERT_TRUE(a.net.StartClient("127.0.0.1", port, nettest::Config()));
  ASSERT_TRUE(b.net.StartClient("127.0.0.1", port, nettest::Config()));
  auto all = [&] {
    server.Frame();
    a.Frame();
    b.Frame();
  };
  auto pump = [&](const std::function<bool()>& done, int frames = 2000) {
    for (int i = 0; i < frames && !done(); ++i) {
      all();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return a.LocalPlayer() && b.LocalPlayer(); }));
  const uint32_t shooterId = a.LocalPlayer()->netId();
  // Having its own player does not mean that B has already received A's, so that is waited for
  // separately.
  ASSERT_TRUE(pump([&] { return b.net.FindEntity(shooterId) != nullptr; }));
  // The condition is never met, so this simply runs 20 rounds, and its false result is ignored.
  pump([] { return false; }, 20);  // let the views settle

  // A weapon model with a muzzle flash in the hand of each instance of the shooter.
  auto giveWeapon = [](GameProcess& p, SyncPlayer* view) {
    engine::GameObject* gun = p.world.CreateObject("weapon_0_1");
    auto* w = gun->AddComponent<game::WeaponParameters>();
    auto* flash = gun->AddComponent<engine::ParticleEffect>();
    // The flash must not start by itself, or it would be alive before any shot and prove nothing.
    flash->playOnAwake = false;
    w->WFX_particleSystem = flash;
    view->_WeaponParameters = w;
    return flash;
  };
  SyncPlayer* bView = b.net.FindEntity(shooterId)->GetComponent<SyncPlayer>();
  // B's copy of A must be a remote view, as the effect is expected on such views and not on the
  // shooter's own instance.
  ASSERT_FALSE(bView->isLocalPlayer());
  engine::ParticleEffect* onB = giveWeapon(b, bView);
  engine::ParticleEffect* onA = giveWeapon(a, a.LocalPlayer());

  a.LocalPlayer()->CallCmdWFXAudioWeapon();
  EXPECT_TRUE(pump([&] { return onB->isAlive(); }, 500));
  // Five more rounds after B's flash give a call wrongly sent to A time to arrive before its
  // absence is checked.
  pump([] { return false; }, 5);
  EXPECT_FALSE(onA->isAlive());  // the shooter saw its own flash when it fired
  engine::log::SetQuiet(false);
}

}  // namespace
