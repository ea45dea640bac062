// The enemy of the missions on the offline map, facing the real local player standing on a clear
// street: approach and punches at every level, shooting only with line of sight and within the
// radius, the shotgun's retreat to cover to reload, backing off after hits, melee once the stock
// is gone, and the knock-down by a car (a rigid body tagged "Vehicle" on the vehicles' layer).
#include <cmath>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/visual/shape_visual.h"
#include "game/content/car_templates.h"
#include "game/missions/enemy_guns.h"
#include "game/net/sync_car.h"
#include "tests/game/missions/mission_fixture.h"

namespace missiontest {
namespace {

using engine::Vec3;
using game::AIEnemy;
using game::LevelAI;

// A stretch of street with nothing in it: the player stands at its west end.
const Vec3 kStand{120, 0, -200};

// Puts one or more enemies in front of the standing player. SetUp fixes the player's place, Spawn
// measures the enemy's place from there, and the tests then step frames and read the enemy's
// counters and mode.
class Enemy : public MissionWorld {
 protected:
  void SetUp() override {
    MissionWorld::SetUp();
    // A failed ASSERT in the base SetUp leaves that function alone, not this one, so without this
    // check the next line could use a null tasks pointer.
    if (HasFatalFailure()) return;
    tasks->SetEnabled(false);  // no mission of its own gets in the way
    Teleport(kStand);
    // These frames run before Spawn reads the player's position, so distances are measured from
    // where the body rests after the teleport.
    Frames(5);
  }
  // An enemy `distance` east of the player, facing them.
  AIEnemy* Spawn(LevelAI level, float distance, Vec3 offset = Vec3(0)) {
    // Height is dropped on the next line: the enemy starts at y 0 whatever the player's y is. With
    // a sideways offset the enemy still looks due west, so it faces the player only roughly.
    const Vec3 at = Player()->transform().position() + Vec3(distance, 0, 0) + offset;
    engine::GameObject* o = world->Instantiate(game::kEnemyTemplate, Vec3(at.x, 0, at.z), engine::LookRotation(Vec3(-1, 0, 0)));
    auto* ai = o->GetComponent<AIEnemy>();
    // The level must be set before the first frame, because Start runs in that frame and the gun
    // and radius follow from the level.
    ai->AILevel = level;
    Frames(2);  // Start, then the target is found
    return ai;
  }
  // Distance along the ground: both heights are zeroed, so a body standing a little higher does
  // not change the result.
  float DistanceTo(const AIEnemy* e) const {
    Vec3 a = e->transform().position(), b = Player()->transform().position();
    a.y = b.y = 0;
    return engine::Distance(a, b);
  }
  // A collider with no rigid body, so it stays where it is put. The centre is the middle of the
  // box: a wall 4 high needs y 2 to stand on the ground.
  engine::GameObject* Wall(Vec3 centre, Vec3 size) {
    engine::GameObject* w = world->CreateObject("TestWall");
    w->transform().SetPosition(centre);
    w->AddComponent<engine::BoxCollider>()->SetSize(size);
    return w;
  }
};

// What a fresh enemy of one level must report. The stock is the value of TotalRounds for that gun
// just after the spawn, and for Easy it is the negative number -10.
struct LevelCase {
  LevelAI level;
  int gun, radius, stock;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one Enemy already has.
class EnemyLevels : public Enemy, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EnemyLevels, SetsUpItsGunAndRadiusThenApproachesAndPunchesAStandingPlayer) {
  const LevelCase c = GetParam();
  // Six units is inside the smallest radius, 10, and under the 8 units where shooting stops, so
  // one distance serves all four levels.
  AIEnemy* e = Spawn(c.level, 6);
  EXPECT_EQ(e->IdGun(), c.gun);
  EXPECT_EQ(e->RadiusDetection(), c.radius);
  EXPECT_EQ(e->TotalRounds(c.gun), c.stock);
  // Easy alone needs waking: one point of damage is enough, and the rest of the test is then the
  // same for the four levels.
  if (c.level == LevelAI::Easy) {
    Seconds(1);
    EXPECT_NEAR(DistanceTo(e), 6, 0.05f) << "an Easy enemy waits until it is hit";
    e->gameObject()->SendMessage("ApplyDamage", 1);
  }
  ASSERT_TRUE(FramesUntil([&] { return e->hitsOnPlayer() > 0; }, 10)) << e->Mode();
  // Read on the frame where the first hit is counted, so this is the distance from which the punch
  // landed.
  EXPECT_LT(DistanceTo(e), 0.9f);
  EXPECT_EQ(e->shotsFired(), 0) << "never a shot within 8 units";
  EXPECT_GE(e->lastPunchDamage(), 5);
  EXPECT_LE(e->lastPunchDamage(), 14) << "the first punch of the combo";
  EXPECT_EQ(me->gameObject()->GetComponent<game::SyncPlayerHP>()->CurrentHP, 100)
      << "an enemy's hit is a request naming the player itself, which leaves health unchanged";
}

INSTANTIATE_TEST_SUITE_P(All, EnemyLevels,
                         ::testing::Values(LevelCase{LevelAI::Easy, 0, 10, -10}, LevelCase{LevelAI::Normal, 0, 15, 40},
                                           LevelCase{LevelAI::Hard, 1, 20, 16},
                                           LevelCase{LevelAI::Impossible, 2, 25, 225}),
                         [](const auto& info) { return std::to_string(int(info.param.level)); });

TEST_F(Enemy, ACombosThirdPunchHitsHarder) {
  AIEnemy* e = Spawn(LevelAI::Normal, 3);
  std::vector<int> landed;
  int hits = 0;
  // The condition also records: it runs before each frame and notes the damage whenever the hit
  // counter has moved. lastPunchDamage holds just the latest punch, so reading it after the loop
  // would lose the first two.
  ASSERT_TRUE(FramesUntil(
      [&] {
        if (e->hitsOnPlayer() != hits) {
          hits = e->hitsOnPlayer();
          landed.push_back(e->lastPunchDamage());
        }
        return landed.size() >= 3;
      },
      15));
  EXPECT_GE(landed[0], 5);
  // The two ranges do not meet: 5 to 14 for the opening punches, 15 to 24 for the third. A third
  // punch rolled from the lower range would fail below.
  EXPECT_LE(landed[1], 14);
  EXPECT_GE(landed[2], 15);
  EXPECT_LE(landed[2], 24);
}

TEST_F(Enemy, HardShootsWithinItsRadiusWithLineOfSightAndHitsThePlayer) {
  // Fifteen units lies between the 8 where shooting stops and Hard's radius of 20.
  AIEnemy* e = Spawn(LevelAI::Hard, 15);
  ASSERT_TRUE(FramesUntil([&] { return e->shotsFired() > 0; }, 3));
  EXPECT_TRUE(e->fireAI());
  EXPECT_NEAR(DistanceTo(e), 15, 0.1f) << "a shooting enemy stands";
  ASSERT_TRUE(FramesUntil([&] { return e->hitsOnPlayer() > 0; }, 5)) << "five rays a shot reach the player";
  // Each ray rolls 0.7 to 1.3 times the shotgun's 15, whole points toward zero.
  for (int i = 0; i < 200; ++i) {
    // The counter is compared around a single frame because lastShotDamage is overwritten by later
    // hits.
    const int before = e->hitsOnPlayer();
    Frames(1);
    if (e->hitsOnPlayer() != before) {
      // The bounds are the ends of the roll cut to whole points: 15 x 0.7 = 10.5 gives 10, and 15
      // x 1.3 = 19.5 gives 19.
      EXPECT_GE(e->lastShotDamage(), 10);
      EXPECT_LE(e->lastShotDamage(), 19);
    }
  }
}

TEST(EnemyLevel, ALevelFromOutsideTheTableIsReadAsTheNearestOne) {
  // The capture must exist before the calls to see their messages. 7 and -1 each log one and 2 is
  // in range and logs none, hence the count of 2.
  engine::log::Capture capture;
  EXPECT_EQ(game::missions::CheckedLevel(7), LevelAI::Impossible);
  EXPECT_EQ(game::missions::CheckedLevel(-1), LevelAI::Easy);
  EXPECT_EQ(game::missions::CheckedLevel(2), LevelAI::Hard);
  EXPECT_EQ(capture.Count("out of 0..3"), 2);
}

TEST_F(Enemy, DoesNotShootBeyondItsRadiusNorThroughAWall) {
  // 22 is past Hard's radius of 20 but inside Impossible's 25. The rifle test below uses the same
  // distance and does expect shots.
  AIEnemy* far = Spawn(LevelAI::Hard, 22);
  Seconds(3);
  EXPECT_EQ(far->shotsFired(), 0);
  // The first enemy is removed, and a frame run, before the second is set up, so the second case
  // has one enemy in it.
  world->Destroy(far->gameObject());
  Frames(1);
  // Seven units east of the player, between them and the enemy at 15. It reaches from the ground
  // to y 4 and 3 units to each side of the line, so it covers the whole straight view.
  Wall(kStand + Vec3(7, 2, 0), Vec3(0.5f, 4, 6));
  AIEnemy* walled = Spawn(LevelAI::Hard, 15);
  Seconds(3);
  EXPECT_EQ(walled->shotsFired(), 0);
  // Tells an enemy held back by the wall from one that simply has not noticed the player.
  EXPECT_TRUE(walled->barrierFire());
}

TEST_F(Enemy, ImpossibleShootsFromFarWithTheRifle) {
  AIEnemy* e = Spawn(LevelAI::Impossible, 22);
  ASSERT_TRUE(FramesUntil([&] { return e->shotsFired() >= 3; }, 3));
  EXPECT_EQ(e->IdGun(), 2);
}

TEST_F(Enemy, NormalShootsOnlyAfterAHitFromBeyondTenAndKeepsChasingWhenHitCloser) {
  AIEnemy* e = Spawn(LevelAI::Normal, 12);
  Seconds(0.5f);
  EXPECT_EQ(e->shotsFired(), 0);
  e->gameObject()->SendMessage("ApplyDamage", 5);
  // No frame has run since the damage, so the decision to shoot is made inside the message itself.
  EXPECT_TRUE(e->fireAI());
  ASSERT_TRUE(FramesUntil([&] { return e->shotsFired() > 0; }, 2));

  // The true distance is the root of 9 x 9 + 4 x 4, about 9.85, just under the limit of 10. The
  // sideways 4 also keeps this enemy off the line between the first one and the player.
  AIEnemy* near = Spawn(LevelAI::Normal, 9, Vec3(0, 0, 4));
  near->gameObject()->SendMessage("ApplyDamage", 5);
  EXPECT_FALSE(near->fireAI());
  Seconds(0.5f);
  EXPECT_EQ(near->shotsFired(), 0);
  EXPECT_GT(near->curentSpeed(), 0) << near->Mode();
}

TEST_F(Enemy, EasyNeverShoots) {
  // Nine units is inside Easy's radius of 10 and beyond the 8 where no level shoots, so the level
  // is what keeps the gun silent.
  AIEnemy* e = Spawn(LevelAI::Easy, 9);
  e->gameObject()->SendMessage("ApplyDamage", 5);
  Seconds(2);
  EXPECT_EQ(e->shotsFired(), 0);
}

TEST_F(Enemy, TheShotgunRetreatsBehindCoverToReloadWhenCoverIsNear) {
  // A crate three units toward the player and two to the side, clear of the line of sight.
  const Vec3 enemyAt = kStand + Vec3(15, 0, 0);
  // A 1.2 cube with its base on the ground. Its near side is 1.4 units off the line of fire (2
  // less half of 1.2).
  engine::GameObject* crate = Wall(enemyAt + Vec3(-3, 0.6f, 2), Vec3(1.2f));
  crate->SetTag("Shelter");
  engine::GameObject* point = world->CreateObject("CoverPoint", crate);
  // Relative to the crate's middle: down to the ground, and 0.5 out from the side facing the line
  // of fire (1.1 less 0.6).
  point->transform().SetLocalPosition(Vec3(0, -0.6f, -1.1f));
  AIEnemy* e = Spawn(LevelAI::Hard, 15);
  ASSERT_TRUE(FramesUntil([&] { return e->RoundsStoreTemp() == 0; }, 8)) << "four shots";
  EXPECT_EQ(e->shotsFired(), 4);
  ASSERT_TRUE(FramesUntil([&] { return std::string(e->Mode()) == "reloading"; }, 5)) << e->Mode();
  EXPECT_EQ(e->pointShelter(), point);
  Vec3 d = e->transform().position() - point->transform().position();
  d.y = 0;
  EXPECT_LT(engine::Magnitude(d), 0.15f) << "crouched at the cover point";
  // The controller shrinks from 1.8 to 0.96 while the enemy crouches. The last check makes sure
  // the full height comes back, since a body left short would be harder to hit.
  EXPECT_NEAR(e->gameObject()->GetComponent<engine::CharacterController>()->height(), 0.96f, 1e-4f);
  ASSERT_TRUE(FramesUntil([&] { return e->reloads() == 1; }, 4));
  EXPECT_EQ(e->RoundsStoreTemp(), 4);
  // The four rounds put in the gun come out of the stock: 16 - 4 = 12. The first four shots were
  // not part of that 16.
  EXPECT_EQ(e->TotalRounds(1), 12);
  EXPECT_NEAR(e->gameObject()->GetComponent<engine::CharacterController>()->height(), 1.8f, 1e-4f) << "stood up";
}

TEST_F(Enemy, WithoutCoverItReloadsWhereItStands) {
  AIEnemy* e = Spawn(LevelAI::Hard, 15);
  ASSERT_TRUE(FramesUntil([&] { return e->RoundsStoreTemp() == 0; }, 8));
  // Remembered when the last round is gone, so any walk toward cover after that would show up in
  // the final distance.
  const Vec3 at = e->transform().position();
  ASSERT_TRUE(FramesUntil([&] { return e->reloads() == 1; }, 5));
  EXPECT_EQ(e->pointShelter(), nullptr);
  EXPECT_LT(engine::Distance(e->transform().position(), at), 0.2f);
}

TEST_F(Enemy, CoverWithoutCoverPointsDoesNotKeepItFromReloading) {
  // Bad content: a "Shelter" with no points, the last thing the cover search finds.
  Wall(kStand + Vec3(12, 0.6f, 2), Vec3(1.2f))->SetTag("Shelter");
  AIEnemy* e = Spawn(LevelAI::Hard, 15);
  ASSERT_TRUE(FramesUntil([&] { return e->RoundsStoreTemp() == 0; }, 8));
  // A found shelter without points must end like no shelter at all: the reload completes and
  // pointShelter stays null.
  ASSERT_TRUE(FramesUntil([&] { return e->reloads() == 1; }, 5)) << e->Mode();
  EXPECT_EQ(e->pointShelter(), nullptr);
}

TEST_F(Enemy, APistolOfFiftyRoundsEmptiesAndTheEnemyTurnsToMelee) {
  // Twelve units is beyond the 10 at which a hit makes a Normal enemy shoot, so the damage below
  // starts the firing.
  AIEnemy* e = Spawn(LevelAI::Normal, 12);
  e->gameObject()->SendMessage("ApplyDamage", 1);
  // Both counts must be zero: the stock runs out at the last reload, while that magazine is still
  // to be fired.
  ASSERT_TRUE(FramesUntil([&] { return e->TotalRounds(0) == 0 && e->RoundsStoreTemp() == 0; }, 80))
      << e->shotsFired() << " shots";
  // Ten rounds start in the gun and the stock of 40 fills it four more times: 10 + 4 x 10 = 50
  // shots and 4 reloads.
  EXPECT_EQ(e->shotsFired(), 50);
  EXPECT_EQ(e->reloads(), 4);
  ASSERT_TRUE(FramesUntil([&] { return e->punchesThrown() > 0; }, 10)) << e->Mode();
}

TEST_F(Enemy, TwoHitReactionsMakeItBackOffForASecond) {
  AIEnemy* e = Spawn(LevelAI::Normal, 6);
  Seconds(0.3f);
  e->gameObject()->SendMessage("ApplyDamage", 1);
  e->gameObject()->SendMessage("ApplyDamage", 1);
  // Taken before a frame runs, so the whole retreat is measured.
  const float before = DistanceTo(e);
  EXPECT_STREQ(e->Mode(), "backing");
  Seconds(0.9f);
  // 0.9 s at 2 units a second is 1.8 units; asking for 1.5 leaves room for the start of the move.
  // The second is not yet over, so ReverseSide must still be set.
  EXPECT_GT(DistanceTo(e), before + 1.5f) << "2 units a second, backwards";
  EXPECT_TRUE(e->ReverseSide());
}

TEST_F(Enemy, EasyCalmsDownAfter15SecondsWhenThePlayerIsBeyondItsRadius) {
  AIEnemy* e = Spawn(LevelAI::Easy, 12);
  e->gameObject()->SendMessage("ApplyDamage", 1);
  EXPECT_TRUE(e->aggression());
  // The waits stand on both sides of the limit: still angry at 14 s, calm at 15.5 s. Twelve units
  // is outside Easy's radius of 10.
  Seconds(14);
  EXPECT_TRUE(e->aggression());
  Seconds(1.5f);
  EXPECT_FALSE(e->aggression());
}

// A car: a box body tagged "Vehicle" on the vehicles' layer, driven into the enemy.
engine::GameObject* Car(engine::World& w, Vec3 at, Vec3 velocity) {
  engine::GameObject* car = w.CreateObject("TestCar");
  car->SetTag("Vehicle");
  car->SetLayer(engine::physics::layer::Vehicle);
  car->transform().SetPosition(at);
  car->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1.8f, 1.2f, 1.8f));
  auto* rb = car->AddComponent<engine::RigidBody>();
  rb->SetMass(1500);
  // Nothing drives this car: it has just the speed given here, so its direction must point at the
  // enemy.
  rb->SetVelocity(velocity);
  return car;
}

TEST_F(Enemy, AFastCarKnocksItDownForThreeAndAHalfSecondsAndASlowOneDoesNothing) {
  AIEnemy* slow = Spawn(LevelAI::Easy, 14, Vec3(0, 0, 4));
  Car(*world, slow->transform().position() + Vec3(0, 0.75f, 3), Vec3(0, 0, -2));
  Seconds(2);
  EXPECT_FALSE(slow->StopMove());
  EXPECT_EQ(slow->AIHP, 100);

  AIEnemy* e = Spawn(LevelAI::Easy, 14);
  Car(*world, e->transform().position() + Vec3(0, 0.75f, 4), Vec3(0, 0, -14));
  ASSERT_TRUE(FramesUntil([&] { return e->StopMove(); }, 2));
  // A car of 1500 giving up all of its 14 units a second passes on 21000, which is 21 points of
  // damage. The check asks for more than 10, since the real impulse depends on the contact.
  EXPECT_LT(e->AIHP, 90) << "the impulse over 1000 in damage";
  EXPECT_GT(e->AIHP, 0);
  EXPECT_STREQ(e->Mode(), "knocked");
  EXPECT_NEAR(e->transform().Find("Figure")->up().y, 0, 0.05f) << "down on the road";
  EXPECT_FALSE(e->gameObject()->GetComponent<engine::CharacterController>()->enabled());
  // 3.3 s is short of the 3.5 s on the ground and 3.3 + 0.4 = 3.7 s is past it, so the pair pins
  // the length.
  Seconds(3.3f);
  EXPECT_TRUE(e->StopMove());
  Seconds(0.4f);
  EXPECT_FALSE(e->StopMove());
  EXPECT_NEAR(e->transform().Find("Figure")->up().y, 1, 0.05f) << "up again";
  EXPECT_TRUE(e->gameObject()->GetComponent<engine::CharacterController>()->enabled());
}

TEST_F(Enemy, TheGamesOwnCarDrivenIntoItKnocksItDown) {
  AIEnemy* e = Spawn(LevelAI::Easy, 14);
  // Built by the game's own builder from the first car model, so the tag, layer, mass and
  // colliders are those a player's car has, not ones chosen by the test.
  engine::GameObject* car = world->Build([&] { return game::BuildCar(*world, game::CarModels().front()); });
  ASSERT_TRUE(car->CompareTag("Vehicle"));
  // Driven by this device's physics alone (the networked car's remote smoothing stays out).
  if (auto* sync = car->GetComponent<game::SyncCar>()) sync->SetEnabled(false);
  car->transform().SetPositionAndRotation(e->transform().position() + Vec3(0, 1.0f, 8),
                                          engine::LookRotation(Vec3(0, 0, -1)));
  car->GetComponent<engine::RigidBody>()->SetVelocity(Vec3(0, 0, -15));
  ASSERT_TRUE(FramesUntil([&] { return e->StopMove(); }, 2)) << "health " << e->AIHP;
  EXPECT_LT(e->AIHP, 90);
}

TEST_F(Enemy, DiesAtZeroLiesWithoutColliderAndIsRemovedTenSecondsLater) {
  AIEnemy* e = Spawn(LevelAI::Normal, 14);
  // The reference turns false once the object is destroyed. The plain pointer e would dangle then,
  // so nothing after the last wait goes through it.
  engine::Ref<engine::GameObject> ref(e->gameObject());
  // Health is not cut off at zero: 100 - 150 = -50. That makes the later check telling, as a
  // counted hit of 10 would give -60.
  e->gameObject()->SendMessage("ApplyDamage", 150);
  EXPECT_STREQ(e->Mode(), "dead");
  engine::Transform* figure = e->transform().Find("Figure");
  ASSERT_NE(figure, nullptr);
  EXPECT_NEAR(std::fabs(figure->up().y), 0, 0.05f) << "the figure lies flat";
  EXPECT_FALSE(e->gameObject()->GetComponent<engine::CharacterController>()->enabled());
  e->gameObject()->SendMessage("ApplyDamage", 10);
  EXPECT_EQ(e->AIHP, -50) << "damage after death is ignored";
  // 9.8 s and then 10.2 s after the death, on both sides of the ten seconds.
  Seconds(9.8f);
  EXPECT_TRUE(ref);
  Seconds(0.4f);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace missiontest
