// The rocket and the bullet trail.
#include <gtest/gtest.h>

#include "engine/visual/line_renderer.h"
#include "game/character/projectile.h"
#include "game/character/trail_instance.h"
#include "tests/game/character/person_fixture.h"

namespace game::test {
namespace {

using engine::Vec3;

// A rocket range without a player: SpawnPlayer is not called, so net stays null and damage
// requests land in shooter.
struct RocketWorld : PersonWorld {
  RocketWorld() {
    shooterObj = world.CreateObject("Shooter");
    shooter = shooterObj->AddComponent<FakeNet>();
  }
  // The explosion is a hidden child until the rocket bursts. With the default rotation the rocket
  // flies along +z.
  Projectile* Rocket(Vec3 at, engine::Quat rotation = engine::kIdentity) {
    engine::GameObject* r = world.Build([&] {
      engine::GameObject* o = world.CreateObject("Rocket");
      o->transform().SetPositionAndRotation(at, rotation);
      engine::GameObject* boom = world.CreateObject("Explosion", o);
      boom->SetActive(false);
      auto* p = o->AddComponent<Projectile>();
      p->Explosion = boom;
      p->clip_explode = "Sound/Explode";
      return o;
    });
    return r->GetComponent<Projectile>();
  }
  engine::GameObject* shooterObj = nullptr;
  FakeNet* shooter = nullptr;
};

// Distance from the blast centre to the target, and the damage that must be requested.
struct BlastCase {
  float distance;
  int damage;
};

class RocketBlast : public ::testing::TestWithParam<BlastCase> {};

// The cases fit 100 less 20 for each unit begun: 0.5 and 1 count as one and give 80, 2.5 counts as
// three and gives 40, and 4.99 counts as five. That last one still sends a request, with an amount
// of 0.
TEST_P(RocketBlast, DamageFallsWithWholeUnitsOfDistance) {
  RocketWorld w;
  Vec3 centre(0, 5, 20);
  // The box is 0.02 wide, so its nearest side is within a hundredth of the distance under test.
  engine::GameObject* target = w.StaticBox("Player 5", centre + Vec3(GetParam().distance, 0, 0), Vec3(0.02f));
  target->SetTag("Player");
  Projectile* rocket = w.Rocket(centre);
  rocket->SetShooter(w.shooter);
  rocket->Blast();
  ASSERT_EQ(w.shooter->playerShots.size(), 1u);
  EXPECT_EQ(w.shooter->playerShots[0].target, "Player 5");
  EXPECT_EQ(w.shooter->playerShots[0].amount, GetParam().damage);
}

INSTANTIATE_TEST_SUITE_P(Distances, RocketBlast,
                         ::testing::Values(BlastCase{1, 80}, BlastCase{4.99f, 0}, BlastCase{0.5f, 80},
                                           BlastCase{2.5f, 40}),
                         [](const auto& info) {
                           // Test names may not contain a dot, so the distance is written in
                           // hundredths. The added half keeps 4.99 from being cut to 498.
                           return "Centimetres" + std::to_string(int(info.param.distance * 100 + 0.5f));
                         });

// Without SetShooter the rocket has no one to send requests through, so the player in range yields
// none, while the crate two units away is still pushed.
TEST(Rocket, OnlyTheShootersCopyRequestsDamageButEveryCopyPushes) {
  RocketWorld w;
  Vec3 centre(0, 5, 20);
  engine::GameObject* target = w.StaticBox("Player 5", centre + Vec3(1, 0, 0), Vec3(0.02f));
  target->SetTag("Player");
  engine::GameObject* crate = w.StaticBox("Crate", centre + Vec3(0, 0, 2), Vec3(0.5f));
  auto* body = crate->AddComponent<engine::RigidBody>();
  body->SetUseGravity(false);
  Projectile* rocket = w.Rocket(centre);  // no shooter: a copy for show
  rocket->Blast();
  w.Step();
  EXPECT_TRUE(w.shooter->playerShots.empty());
  EXPECT_GT(body->velocity().z, 0.0f);
}

TEST(Rocket, BurstsOnTheFirstHitAndIsRemovedASecondLater) {
  RocketWorld w;
  engine::GameObject* wall = w.StaticBox("Vehicle 2", Vec3(0, 5, 10), Vec3(4, 4, 0.2f));
  wall->SetTag("Vehicle");
  Projectile* rocket = w.Rocket(Vec3(0, 5, 0));
  rocket->SetShooter(w.shooter);
  // These references are taken while the rocket exists and turn false once the object is gone, so
  // they can still be asked after the removal.
  engine::Ref<engine::GameObject> obj = rocket->gameObject();
  engine::Ref<engine::GameObject> boom = rocket->Explosion;
  // Gives the rocket 0.4 s to reach the wall, then lets the assertion fail if it has not burst.
  for (int i = 0; i < 20 && !rocket->dest; ++i) w.Step();
  ASSERT_TRUE(rocket->dest);
  // The wall is centred at 10 and 0.2 thick, so its near face is at 9.9; the rocket must stop
  // there and not inside it.
  EXPECT_NEAR(rocket->transform().position().z, 9.9f, 0.01f);
  EXPECT_EQ(rocket->lastSound(), "Sound/Explode");
  ASSERT_EQ(w.shooter->vehicleShots.size(), 1u);
  EXPECT_EQ(w.shooter->vehicleShots[0].target, "Vehicle 2");
  ASSERT_TRUE(boom);
  EXPECT_TRUE(boom->activeSelf());
  // Detached from the rocket, so that the explosion is not removed together with it a second
  // later.
  EXPECT_EQ(boom->transform().parent(), nullptr);
  w.StepSeconds(1.05f);
  EXPECT_FALSE(obj);
}

TEST(Rocket, ThatHitsNothingBurstsAfterItsLifetimeWithoutABlast) {
  RocketWorld w;
  engine::GameObject* target = w.StaticBox("Player 5", Vec3(0, 60, 0), Vec3(0.02f));
  target->SetTag("Player");
  // A negative pitch looks up, so -90 sends the rocket along +y, away from the ground and from the
  // player box at its starting point.
  Projectile* rocket = w.Rocket(Vec3(0, 60, 0), engine::Euler(-90, 0, 0));  // straight up
  rocket->SetShooter(w.shooter);
  // The two waits bracket the lifetime: still flying after 2.4 s, burst by 2.6 s.
  w.StepSeconds(2.4f);
  EXPECT_FALSE(rocket->dest);
  w.StepSeconds(0.2f);
  EXPECT_TRUE(rocket->dest);
  EXPECT_TRUE(w.shooter->playerShots.empty());
}

TEST(Trail, LaysItsEndsThenFadesAndGoes) {
  PersonWorld w;
  engine::GameObject* t = w.world.Build([&] {
    engine::GameObject* o = w.world.CreateObject("TrailBullet");
    o->AddComponent<engine::LineRenderer>();
    auto* trail = o->AddComponent<TrailInstance>();
    // The two colours differ only in alpha, so the fade can be read from that one value.
    trail->currentColor = engine::Vec4(1, 1, 1, 1);
    trail->colorOnEnd = engine::Vec4(1, 1, 1, 0);
    return o;
  });
  engine::Ref<engine::GameObject> ref = t;
  auto* line = t->GetComponent<engine::LineRenderer>();
  t->GetComponent<TrailInstance>()->Calculate(60, Vec3(1, 2, 3), Vec3(4, 5, 6));
  // Calculate lays just the starting point; the far end is added by the next frame.
  ASSERT_EQ(line->positionCount(), 1);
  EXPECT_EQ(line->positions[0], Vec3(1, 2, 3));
  w.Step();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->positions[1], Vec3(4, 5, 6));
  // Half a second in, at least half of the alpha must be gone while the object still exists. With
  // the next wait, about 2.1 s in all, it must have been removed.
  w.StepSeconds(0.5f);
  EXPECT_LE(line->startColor.a, 0.5f);
  EXPECT_TRUE(ref);
  w.StepSeconds(1.6f);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace game::test
