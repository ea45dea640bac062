// A car's damage, destruction and sounds in the offline game, on the real car and player
// templates: smoke below 100, the blast by distance, the wreck (explosion, torn-off wheels, burnt
// body, driving parts off), the removal 10 s later, and the requests the server refuses.
#include <gtest/gtest.h>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs_store.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/shape_visual.h"
#include "game/character/player_controller.h"
#include "game/content/car_templates.h"
#include "game/content/content.h"
#include "game/content/player_template.h"
#include "game/content/vehicle_effects.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/net/car_spawner.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_damage.h"
#include "game/vehicles/vehicle_info.h"
#include "tests/game/net/net_game_fixture.h"

namespace {

using game::SyncCar;
using game::SyncCarDamage;
using game::SyncVehicleHP;
using engine::Vec3;

// These tests run a server and its own client in one world on the real car and player templates,
// then drive cars through damage, explosion, sound and run-over. SetUp registers the content,
// loads scene 0, starts the server and then the local client, and steps frames until the local
// player exists as `me`. Each test makes cars with NewCar, changes them directly or through the
// Call requests, and steps time at 0.02 s a frame before it reads the result. Member order
// matters: `bind` and `net` refer to `world`, and `bind` also to the store, so both are declared
// after them and destroyed before them.
struct OfflineCar : virtual ::testing::Test {
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  engine::World world{5};
  game::ScopedPlayerPrefs bind{world, *store};
  engine::net::NetSystem& net = engine::net::NetSystem::Of(world);
  game::SyncPlayer* me = nullptr;

  void SetUp() override {
    engine::log::SetQuiet(true);
    engine::PhysicsSystem::Of(world);
    engine::AnimationSystem::Install(world);
    game::RegisterScenes(world);
    game::RegisterPlayerTemplate(world);
    game::RegisterWeaponContent(world);
    game::RegisterVehicleEffects(world);
    game::RegisterCarTemplates(world);
    world.LoadSceneNow(0);
    // The player and car templates are made known to the net system before the server starts, and
    // the server makes players from the first of them.
    net.RegisterSpawnable(std::string(game::kPlayerTemplatePath));
    for (const std::string& p : game::CarTemplatePaths()) net.RegisterSpawnable(p);
    net.playerTemplate = std::string(game::kPlayerTemplatePath);
    net.onlineScene = "Map";
    ASSERT_TRUE(net.StartServerLocal(nettest::Config()));
    world.Frame(0.02f);
    ASSERT_TRUE(net.StartLocalClient());
    // The player appears some frames after the client starts, so this polls for up to 100 frames
    // (2 s). A player that never comes fails the assertion below and does not hang the run.
    for (int i = 0; i < 100 && !me; ++i) {
      world.Frame(0.02f);
      for (auto* p : world.FindObjectsOfType<game::SyncPlayer>()) {
        if (p->isLocalPlayer()) me = p;
      }
    }
    ASSERT_NE(me, nullptr);
    Frames(10);
  }
  void TearDown() override {
    net.StopClient();
    net.StopServer();
    engine::log::SetQuiet(false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02f);
  }
  // The added half rounds to the nearest frame, so a quotient that falls just short is not cut
  // down: 0.12 s gives 6 frames, not 5.
  void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }
  // A car for the local player (or one the server makes for nobody), set up.
  SyncCar* NewCar(int model = 1) {
    // The request returns no car, so the arrival is seen by the count of cars changing, within 60
    // frames. The car with the highest netId is then taken as the new one. If none arrives while
    // an older car stands, that older car is returned; with no car at all the result is null.
    const size_t before = world.FindObjectsOfType<SyncCar>().size();
    me->CallCmdCreateCar(model);
    for (int i = 0; i < 60 && world.FindObjectsOfType<SyncCar>().size() == before; ++i) Frames(1);
    SyncCar* newest = nullptr;
    for (SyncCar* c : world.FindObjectsOfType<SyncCar>()) {
      if (!newest || c->netId() > newest->netId()) newest = c;
    }
    Seconds(0.6f);  // the set-up
    return newest;
  }
  SyncVehicleHP* HP(SyncCar* c) { return c->gameObject()->GetComponent<SyncVehicleHP>(); }
  SyncCarDamage* Damage(SyncCar* c) { return c->gameObject()->GetComponent<SyncCarDamage>(); }
  // Looks the object up by id, so it can be asked after the object is gone, when a kept pointer
  // could no longer be used. An object waiting to be destroyed counts as gone already.
  bool Alive(uint64_t id) {
    for (auto& o : world.AllObjects()) {
      if (o->id() == id && !o->destroyPending()) return true;
    }
    return false;
  }
};

TEST_F(OfflineCar, SmokesBelowOneHundredAndAtZeroExplodesBurnsLosesItsWheelsAndGoesTenSecondsLater) {
  SyncCar* car = NewCar(1);
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(car->AuthorityObj);
  SyncVehicleHP* hp = HP(car);
  const int armour = hp->CurrentHP.value();
  ASSERT_GT(armour, 100);
  // Far from the player, so the blast below hurts nobody.
  car->transform().SetPosition(me->transform().position() + Vec3(30, 0.3f, 0));
  Frames(5);
  // Brings the health to exactly 100, the edge case that must not smoke yet; the single point
  // below takes it to 99.
  hp->TakeDamage(armour - 100);
  Frames(2);
  EXPECT_FALSE(car->SmokeBlack->isPlaying()) << "100 is not yet below 100";
  hp->TakeDamage(1);
  Frames(2);
  EXPECT_TRUE(car->SmokeBlack->isPlaying());
  EXPECT_TRUE(Damage(car)->enableEmission);
  EXPECT_FALSE(car->VehicleDestroyed);

  // Id and name are copied now because the car no longer exists when the last two checks need
  // them.
  const uint64_t id = car->gameObject()->id();
  const std::string name = car->gameObject()->name();
  // 500 against the remaining 99 also goes past zero, so this hit destroys the car whatever armour
  // its model has.
  hp->TakeDamage(500);
  Frames(1);
  EXPECT_TRUE(car->VehicleDestroyed);
  EXPECT_NE(car->transform().Find("Explosion"), nullptr);
  EXPECT_FALSE(car->gameObject()->GetComponent<engine::CarDynamics>()->enabled());
  EXPECT_FALSE(car->gameObject()->GetComponent<engine::Drivetrain>()->enabled());
  EXPECT_FALSE(car->myRigidbody->isKinematic());
  EXPECT_TRUE(car->myRigidbody->useGravity());
  for (const auto& part : car->VehicleInfo_scr->carMesh) {
    ASSERT_TRUE(part->material);
    EXPECT_EQ(part->material->name, "Materials/CrashMetal");
  }
  EXPECT_EQ(Damage(car)->WheelsAttached(), 4) << "the wheels go 0.1 s later";
  // Six frames, so with the one above 0.14 s have passed since the hit, beyond the 0.1 s delay of
  // the wheels.
  Seconds(0.12f);
  EXPECT_EQ(Damage(car)->WheelsAttached(), 0);
  EXPECT_TRUE(Damage(car)->removalStarted());
  // The two waits bracket the removal: about 9.74 s after the hit the car must still exist, and
  // about 10.34 s after it must be gone.
  Seconds(9.6f);
  EXPECT_TRUE(Alive(id));
  Seconds(0.6f);
  EXPECT_FALSE(Alive(id));
  // The registry must drop the entry along with the object, or a later hit by name would find a
  // dead car.
  EXPECT_EQ(game::GameManager::Of(world).GetVehicleHP(name), nullptr);
}

TEST_F(OfflineCar, TheBlastHurtsByDistanceKnocksOverAndPushesTheCarsAround) {
  SyncCar* other = NewCar(2);
  ASSERT_NE(other, nullptr);
  // Both cars belong to the same player and must stand at the same time, so the limit is raised
  // before the second is requested.
  game::CarSpawner::Of(world).maxCarsPerConnection = 2;
  SyncCar* car = NewCar(1);
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car, other);
  const Vec3 at = me->transform().position() + Vec3(0, 0, 20);
  car->transform().SetPosition(at);
  // Within a hair of 4.5 m and 2 m (the damage drops the fraction of (5 - d) x 10).
  other->transform().SetPosition(at + Vec3(4.45f, 0, 0));
  // At exactly 2 m the smallest drift outwards would turn 30 into 29. At 1.95 m the formula gives
  // 30.5, which drops to 30 with room on both sides.
  me->transform().SetPosition(at + Vec3(-1.95f, 0, 0));
  const int otherBefore = HP(other)->CurrentHP.value();
  auto* pc = me->gameObject()->GetComponent<game::PlayerController>();
  ASSERT_FALSE(pc->Ragdolled());
  // Called on the health component itself, so the checks on requests play no part here; the amount
  // is far above the armour.
  HP(car)->TakeDamage(99999);
  Frames(2);
  // Requests naming the player itself come from its own car's blast: the amount applies.
  EXPECT_EQ(me->CurrentHP(), 100 - 30);
  EXPECT_TRUE(pc->Ragdolled());
  // (5 - 4.45) x 10 = 5.5, which drops to 5. The loss is measured from the health read before the
  // blast, since armour differs by model.
  EXPECT_EQ(HP(other)->CurrentHP.value(), otherBefore - 5);
  EXPECT_GT(other->myRigidbody->velocity().y, 0.5f) << "pushed up by the blast";
}

TEST_F(OfflineCar, TheServerTakesOnlyWhatTheGameSends) {
  game::CarSpawner::Of(world).maxCarsPerConnection = 2;
  SyncCar* other = NewCar(2);
  SyncCar* car = NewCar(1);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(car, nullptr);
  const std::string self = car->gameObject()->name(), otherName = other->gameObject()->name();
  car->transform().SetPosition(me->transform().position() + Vec3(0, 0.3f, 30));  // its blast reaches nobody
  other->transform().SetPosition(me->transform().position() + Vec3(0, 0.3f, -30));
  Frames(2);
  SyncCarDamage* d = Damage(car);
  // Both healths are noted before the refused requests, so that any change they make shows up
  // afterwards.
  const int hp = HP(car)->CurrentHP.value(), otherHp = HP(other)->CurrentHP.value();
  struct Case {
    const char* what;
    bool player;
    std::string target;
    int amount;
  };
  // Each row breaks one rule while the car is still whole: the first two claim a blast that has
  // not happened, the third would heal through a negative amount, and the last is one above the
  // 99999 accepted further down.
  const Case refused[] = {
      {"blast from a car still in one piece", true, me->PlayerEntityName(), 30},
      {"blast at another car from a car in one piece", false, otherName, 30},
      {"a repair of itself", false, self, -500},
      {"more than the shop's removal", false, self, 100000},
  };
  for (const Case& c : refused) {
    // A fresh capture for each case, so a count of 1 belongs to this request alone and not to an
    // earlier row.
    engine::log::Capture log;
    if (c.player) d->CallCmdPlayerShot(c.target, c.amount);
    else d->CallCmdVehicleShot(c.target, c.amount);
    EXPECT_EQ(log.Count("dropped"), 1) << c.what;
  }
  EXPECT_EQ(me->CurrentHP(), 100);
  EXPECT_EQ(HP(car)->CurrentHP.value(), hp);
  EXPECT_EQ(HP(other)->CurrentHP.value(), otherHp);

  // The shop's removal of a previous car: 99999 naming itself destroys it, with its blast.
  d->CallCmdVehicleShot(self, 99999);
  // Read without stepping a frame: here the request takes effect within the call. The destruction
  // itself is checked only after the two frames that follow.
  EXPECT_EQ(HP(car)->CurrentHP.value(), 0);
  Frames(2);
  EXPECT_TRUE(car->VehicleDestroyed);
  // Once it has exploded its blast may ask 0..50, and no more.
  engine::log::Capture log;
  d->CallCmdPlayerShot(me->PlayerEntityName(), 51);
  EXPECT_EQ(log.Count("dropped"), 1);
  EXPECT_EQ(me->CurrentHP(), 100);
  d->CallCmdPlayerShot(me->PlayerEntityName(), 20);
  EXPECT_EQ(me->CurrentHP(), 80);
  // Requests of amount 0 use up the allowance without touching the other car's health. Five more
  // than the limit are sent, so the warning must come at least once.
  for (int i = 0; i < SyncCarDamage::kMaxBlastRequests + 5; ++i) d->CallCmdVehicleShot(otherName, 0);
  EXPECT_GE(log.Count("too many blast requests"), 1);
}

TEST_F(OfflineCar, AnUndrivenCarsEngineFollowsItsMeasuredSpeedAndFallsSilentInSnapMode) {
  SyncCar* car = NewCar(1);
  ASSERT_NE(car, nullptr);
  // As a car of another device: set up as not driven.
  SyncCarDamage* d = Damage(car);
  // Both sources are made by hand with the engine looping and playing at once and the skid sound
  // silent, as the checks below confirm.
  d->ThrottleSource = d->CreateAudioSource(engine::LoadAudioClip(world.resources(), game::kEngineSoundPath), true, true, Vec3(0));
  d->skidSource = d->CreateAudioSource(engine::LoadAudioClip(world.resources(), game::kSkidSoundPath), false, false, Vec3(0));
  engine::AudioSource* engineSource = d->ThrottleSource.Get();
  EXPECT_EQ(engineSource->gameObject()->name(), "audio");
  EXPECT_TRUE(engineSource->loop);
  EXPECT_TRUE(engineSource->isPlaying());
  EXPECT_EQ(engineSource->maxDistance, 100);
  EXPECT_EQ(engineSource->spatialBlend, 1);
  EXPECT_EQ(engineSource->rolloffMode, engine::AudioSource::Rolloff::Linear);
  EXPECT_FALSE(d->skidSource->isPlaying());
  car->TransformServer = false;
  // The speed is written directly and SndVehicle called with no frame between, because a frame
  // would measure the speed again from the car's movement. At 90 the pitch is 0.5 + 0.4 = 0.9 and
  // the volume value 1.8 + 0.4 = 2.2.
  car->speedVehicle = 90;
  d->SndVehicle();
  EXPECT_FLOAT_EQ(d->pitchEngine, 90.0f / 180 + 0.4f);
  EXPECT_FLOAT_EQ(d->volumeEngine, 90.0f / 50 + 0.4f);
  EXPECT_FLOAT_EQ(engineSource->pitch, 0.9f);
  // Standing: the pitch eases to 0.4 at 2 a second and the volume equals it.
  car->speedVehicle = 0;
  d->SndVehicle();
  // One call eases the pitch by one frame's share: 0.9 - 2 x 0.02 = 0.86, not straight down to
  // 0.4.
  EXPECT_NEAR(d->pitchEngine, 0.9f - 2 * world.time().deltaTime, 1e-5);
  EXPECT_FLOAT_EQ(d->volumeEngine, d->pitchEngine);
  car->TransformServer = true;
  d->SndVehicle();
  EXPECT_EQ(engineSource->volume, 0);
}

// The two cases lie on either side of the threshold of 5: 0.1 m a frame measures as 10, and 0.04 m
// as 4.
struct RunOverCase {
  const char* name;
  float stepPerFrame;  // metres a frame: speedVehicle is 100 times that
  bool knockedOver;
};

struct RunOver : OfflineCar, ::testing::WithParamInterface<RunOverCase> {};

TEST_P(RunOver, ACarFasterThanFiveKnocksThePlayerOverButLeavesItsHealthAlone) {
  const RunOverCase& c = GetParam();
  SyncCar* car = NewCar(1);
  ASSERT_NE(car, nullptr);
  auto* pc = me->gameObject()->GetComponent<game::PlayerController>();
  ASSERT_FALSE(pc->Ragdolled());
  // The car rolls up from behind at a steady pace and passes the player's side within the 1 m of
  // the check (the measure is per frame: 100 x the displacement).
  const Vec3 p = me->transform().position();
  // Kinematic, so gravity and contacts do not disturb the positions set by hand and the measured
  // speed stays steady.
  car->myRigidbody->SetKinematic(true);
  car->transform().SetPosition(p + Vec3(1.6f, 0, -3.6f));
  // The jump to the starting point would itself measure as a very high speed. These still frames
  // let it pass before the roll begins.
  Frames(3);
  bool knocked = false;
  for (int i = 1; i <= 40; ++i) {
    // Worked out from the start each time, so rounding does not add up. At 0.1 m a frame the car
    // goes from 3.6 m behind to 0.4 m past the player.
    car->transform().SetPosition(p + Vec3(1.6f, 0, -3.6f + c.stepPerFrame * float(i)));
    Frames(1);
    // Latched, so a knock still counts if the player is up again before the loop ends.
    knocked = knocked || pc->Ragdolled();
  }
  EXPECT_NEAR(car->speedVehicle, c.stepPerFrame * 100, 0.5f);
  EXPECT_EQ(knocked, c.knockedOver);
  EXPECT_EQ(me->CurrentHP(), 100) << "a request naming the player itself";
}

// The generator uses the case's name as the test's suffix, which GoogleTest requires to be unique
// and without spaces.
INSTANTIATE_TEST_SUITE_P(Speeds, RunOver,
                         ::testing::Values(RunOverCase{"Speed10", 0.1f, true}, RunOverCase{"Speed4", 0.04f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
