// Health reactions, the fall-through rescue, long falls, medicine, standing up and the aim pose.
#include <gtest/gtest.h>

#include "tests/game/character/person_fixture.h"

namespace game::test {
namespace {

using engine::Vec3;

// Health lost in one step from a full 100, and whether that loss must knock the person down.
struct DropCase {
  int drop;
  bool ragdoll;
};

class HealthDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(HealthDrop, PlaysTheHitAndRagdollsAboveForty) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer();
  // The test changes only the networked health; the controller has to notice the difference from
  // its own CurrentHPTemp during the next step and react to it.
  w.net->hp = 100 - GetParam().drop;
  w.Step();
  EXPECT_EQ(pc->CurrentHPTemp, 100 - GetParam().drop);
  EXPECT_EQ(pc->AnimLastState(), "PlayerHit");
  EXPECT_NE(pc->LastBodySound().find("Sound/Player/SndHitPlayer"), std::string::npos);
  EXPECT_EQ(pc->Ragdolled(), GetParam().ragdoll);
  // Movement is blocked exactly when the person is down; a lighter hit plays its animation and
  // sound but leaves walking free.
  EXPECT_EQ(pc->StopMove, GetParam().ragdoll);
}

// 40 and 41 sit on either side of the limit, so a change from "more than" to "at least" fails
// here. The last case also brings health to 0.
INSTANTIATE_TEST_SUITE_P(Drops, HealthDrop,
                         ::testing::Values(DropCase{1, false}, DropCase{40, false}, DropCase{41, true},
                                           DropCase{100, true}),
                         [](const auto& info) { return "Drop" + std::to_string(info.param.drop); });

TEST(HealthDrop, DeathRagdollsAndTheBodyStaysDown) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer();
  w.net->hp = 0;
  w.Step();
  EXPECT_TRUE(pc->Ragdolled());
  EXPECT_FALSE(w.vehicleUse->activeSelf());
  // Fifteen seconds is well past the ten after which a living person stands up at the latest.
  w.StepSeconds(15);
  EXPECT_TRUE(pc->Ragdolled());  // no standing up while dead
}

struct RescueCase {
  const char* name;
  float x, z;
  float expectedY;
};

class Rescue : public ::testing::TestWithParam<RescueCase> {};

TEST_P(Rescue, PutsThePersonAboveTheGroundBelow) {
  const RescueCase& c = GetParam();
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer(Vec3(c.x, 0, c.z));
  // Only the height is changed, so the rescue has to find the ground under the same x and z and
  // must not shift the person sideways.
  w.player->transform().SetPosition(Vec3(c.x, -5.1f, c.z));
  w.Step();
  Vec3 p = w.player->transform().position();
  EXPECT_NEAR(p.y, c.expectedY, 0.01f);  // one frame of gravity after the rescue
  EXPECT_FLOAT_EQ(p.x, c.x);
  EXPECT_FLOAT_EQ(p.z, c.z);
  (void)pc;
}

INSTANTIATE_TEST_SUITE_P(Cases, Rescue,
                         ::testing::Values(RescueCase{"FlatGround", 0, 0, 0.3f},
                                           RescueCase{"RaisedBlock", 80, 80, 4.3f},
                                           RescueCase{"NoGround", 150, 150, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FallCase {
  float velocityY;
  bool ragdoll;
};

class LongFall : public ::testing::TestWithParam<FallCase> {};

// The start at 30 keeps the ground far away, so a single step judges the fall speed alone and no
// landing can interfere.
TEST_P(LongFall, RagdollsOnlyFasterThanEight) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer(Vec3(0, 30, 0));
  pc->gravity = 0;  // hold the fall speed exactly where the case puts it
  pc->velocityY = GetParam().velocityY;
  w.Step();
  // Guards the cases without a ragdoll: they must still be in the air, or a person already
  // standing would pass them too.
  EXPECT_TRUE(pc->Airborne() || pc->Ragdolled());
  EXPECT_EQ(pc->Ragdolled(), GetParam().ragdoll);
}

// A speed of exactly 8 does not ragdoll yet; 8.01 does.
INSTANTIATE_TEST_SUITE_P(Speeds, LongFall,
                         ::testing::Values(FallCase{-7.5f, false}, FallCase{-8.0f, false},
                                           FallCase{-8.01f, true}, FallCase{-20.0f, true}),
                         [](const auto& info) {
                           // Test names allow no sign or decimal point, hence positive whole
                           // centimetres. Adding 0.5 rounds before the cut to int; otherwise 8.01
                           // could come out as 800 and clash with the name of the 8.0 case.
                           return "CentimetresPerSecond" + std::to_string(int(-info.param.velocityY * 100 + 0.5f));
                         });

TEST(LongFall, LandingSendsTheCollectedFallDamageNamingThisPlayer) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer(Vec3(0, 12, 0));
  w.StepSeconds(3);
  EXPECT_TRUE(pc->Ragdolled() || !pc->StopMove);
  // Must stop the test when nothing was sent, since front() on an empty vector is undefined.
  ASSERT_FALSE(w.net->playerShots.empty());
  EXPECT_EQ(w.net->playerShots.front().target, "Player 1");
  EXPECT_GT(w.net->playerShots.front().amount, 0);
  // The collected damage is back to zero once sent, so it is not carried into the next fall.
  EXPECT_EQ(pc->DamageFromFall, 0);
  EXPECT_EQ(w.net->hp, 100);  // a request naming oneself changes nothing on the server
}

TEST(Medicine, AtThirtyHealsToFullThroughTheHealthRequest) {
  PersonWorld w;
  PlayerPrefs::Of(w.world).SetInt(KeyItemPurchased(1), 1);
  PlayerController* pc = w.SpawnPlayer();
  w.net->hp = 65;  // two drops of 35: hurt without a ragdoll
  w.Step();
  // The step before this line matters: it lets the controller take 65 as its last known health.
  // Without it the loss would be 70 at once, above the limit of 40, and the person would ragdoll.
  w.net->hp = 30;
  w.Step();
  ASSERT_FALSE(pc->Ragdolled());
  EXPECT_TRUE(w.medicineButton->activeSelf());

  pc->UseMedicine();
  EXPECT_EQ(PlayerPrefs::Of(w.world).GetInt(KeyItemPurchased(1)), 0);
  // A negative amount heals. One use is recorded both as medicine and as a shot at the player's
  // own name, and health goes from 30 to 100, not 130.
  ASSERT_EQ(w.net->medicine, std::vector<int>{-100});
  EXPECT_EQ(w.net->playerShots.back().target, "Player 1");
  EXPECT_EQ(w.net->playerShots.back().amount, -100);
  EXPECT_EQ(pc->LastBodySound(), "Sound/UseMedical");
  // The healed value reaches CurrentHPTemp through a step, the same way as damage does.
  w.Step();
  EXPECT_EQ(pc->CurrentHPTemp, 100);
  EXPECT_FALSE(w.medicineButton->activeSelf());  // the last kit is gone

  pc->UseMedicine();  // no kit: nothing happens
  EXPECT_EQ(w.net->medicine.size(), 1u);
}

TEST(Ragdoll, ThatNeverMovesStandsUpAfterTenSecondsAndWalksTwoAndAHalfLater) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer();
  // A main body that stays perfectly still stands for a ragdoll that never moves.
  engine::GameObject* still = w.StaticBox("Still", Vec3(5, 0.5f, 5), Vec3(1));
  auto* body = still->AddComponent<engine::RigidBody>();
  // Kinematic, so gravity and contacts cannot move it and only the time limit can end the ragdoll.
  body->SetKinematic(true);
  pc->RigidPlayerMesh = body;

  w.net->hp = 50;
  w.Step();
  // Taken after the step that starts the ragdoll; the waits below are measured from here and
  // bracket both limits: 9.9 and 10.1 seconds for standing up, 12.4 and 12.6 for walking.
  double t0 = w.Now();
  ASSERT_TRUE(pc->Ragdolled());
  w.StepSeconds(9.9f);
  EXPECT_TRUE(pc->Ragdolled());
  w.StepSeconds(0.2f);
  EXPECT_FALSE(pc->Ragdolled());
  // Standing up and walking are separate stages: the ragdoll has ended, but movement stays blocked
  // for about 2.5 seconds more.
  EXPECT_TRUE(pc->StopMove);
  while (w.Now() < t0 + 12.4) w.Step();
  EXPECT_TRUE(pc->StopMove);
  w.StepSeconds(0.2f);
  EXPECT_FALSE(pc->StopMove);

  // Checks real movement as well as the flag: a second of full forward stick must carry the person
  // over a metre.
  Vec3 before = w.player->transform().position();
  w.moveStick->SetDeflection(engine::Vec2(0, 1));
  w.StepSeconds(1);
  EXPECT_GT(engine::Distance(w.player->transform().position(), before), 1.0f);
}

// A carried weapon, the slot it should be selected in, and the spine bend expected while it is
// aimed.
struct PoseCase {
  const char* name;
  TestWeapon weapon;
  int slot;
  float abdomenX, abdomenY;
};

class AimPose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(AimPose, SpineBendOfTheRaisedWeapon) {
  const PoseCase& c = GetParam();
  PersonWorld w;
  w.RegisterWeapon(c.weapon);
  w.Carry(c.weapon.type, c.weapon.number, 30);
  PlayerController* pc = w.SpawnPlayer();
  // Aim along the horizon at the height of the weapon hand.
  float handY = pc->WeaponBone->transform().position().y;
  // A level camera at hand height adds no pitch of its own, so the bend measured below belongs to
  // the weapon's pose.
  w.SetCamera(Vec3(0, handY, -1), 0, 0);
  w.buttons->SelectWeapon = true;
  w.Step();
  ASSERT_EQ(pc->IDWeapon, c.slot);
  // The key is held for three steps to let the aim pose build up; the checks then read the state
  // before another step sees the release.
  w.buttons->PunchKey = true;
  w.Step(3);
  w.buttons->PunchKey = false;
  EXPECT_TRUE(pc->TakesAim);
  EXPECT_TRUE(pc->LookAtTarget);
  EXPECT_NEAR(pc->BoneAbdomen_x, c.abdomenX, 0.5f);
  EXPECT_NEAR(pc->BoneAbdomen_y, c.abdomenY, 0.1f);
}

// The rifle bends the spine by 15 on both axes, while the pistol leaves it straight.
INSTANTIATE_TEST_SUITE_P(Weapons, AimPose,
                         ::testing::Values(PoseCase{"Rifle", TestWeapon{3, 1, 20, 0.3f, 1.5f, 30}, 4, 15, 15},
                                           PoseCase{"Pistol", TestWeapon{0, 1, 20, 0.3f, 1.5f, 12}, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Unlike the test with the still body, this one keeps the simulated limbs, so the person may stand
// up early once they settle.
TEST(Ragdoll, TheBodysOwnLimbsComeToRestAndThePersonStandsOnTheGround) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer(engine::Vec3(3, 0, 3));
  w.net->hp = 50;
  w.Step();
  ASSERT_TRUE(pc->Ragdolled());
  double t0 = w.Now();
  while (pc->Ragdolled() && w.Now() < t0 + 12) w.Step();
  EXPECT_FALSE(pc->Ragdolled());
  // The loop above waits up to 12 seconds, so a late rise shows up here as a wrong time; the extra
  // 0.05 allows for the length of a step.
  EXPECT_LE(w.Now(), t0 + 10.05);  // at the latest when the ten seconds are up
  // Just over the 2.5 seconds between standing up and walking.
  w.StepSeconds(2.6f);
  EXPECT_FALSE(pc->StopMove);
  engine::Vec3 p = w.player->transform().position();
  EXPECT_NEAR(p.y, 0, 0.1f);
  EXPECT_LT(engine::Distance(p, engine::Vec3(3, 0, 3)), 2.0f);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// A fall from a great height lands the ragdoll hard on flat ground; its limbs must settle there
// and the person stand up within a few seconds, as after a hit.
class GreatFall : public ::testing::TestWithParam<float> {};

TEST_P(GreatFall, TheRagdollComesToRestAndThePersonStandsUp) {
  PersonWorld w;
  PlayerController* pc = w.SpawnPlayer(engine::Vec3(0, GetParam(), 0));
  // The ragdoll's main body, whose height tells when the fall has ended.
  engine::RigidBody* hips = pc->RigidPlayerMesh.Get();
  ASSERT_NE(hips, nullptr);
  while (!pc->Ragdolled() && w.Now() < 10) w.Step();
  ASSERT_TRUE(pc->Ragdolled()) << "a long fall ragdolls";
  while (hips->position().y > 1.5f && w.Now() < 30) w.Step();
  // Landing counts from the moment the hips are no higher than 1.5, so the length of the fall does
  // not eat into the time allowed for settling.
  const double landed = w.Now();
  ASSERT_LT(landed, 30) << "the body reached the ground";
  while (pc->Ragdolled() && w.Now() < landed + 8) w.Step();
  EXPECT_FALSE(pc->Ragdolled()) << "still down " << w.Now() - landed << " s after landing, hips at "
                                << engine::Magnitude(hips->velocity()) << " m/s";
  // The wait above runs to 8 seconds but only 4 are accepted, which tells a slow rise from a body
  // that never settles.
  EXPECT_LT(w.Now() - landed, 4.0) << "stood up only " << w.Now() - landed << " s after landing";
  w.StepSeconds(3);
  EXPECT_FALSE(pc->StopMove) << "walks again";
  engine::Vec3 p = w.player->transform().position();
  EXPECT_NEAR(p.y, 0, 0.1f) << "stands on the ground";
  // Height is zeroed on both sides, so only the sideways drift from the starting point counts.
  EXPECT_LT(engine::Distance(engine::Vec3(p.x, 0, p.z), engine::Vec3(0)), 3.0f) << "where it landed";
}

// The heights are whole numbers, so the cast to int loses nothing and gives valid names such as
// Metres20.
INSTANTIATE_TEST_SUITE_P(Heights, GreatFall, ::testing::Values(20.0f, 80.0f, 200.0f),
                         [](const auto& info) { return "Metres" + std::to_string(int(info.param)); });

}  // namespace
}  // namespace game::test
