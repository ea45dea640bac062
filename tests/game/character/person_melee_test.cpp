// The fist combo and its hit test.
#include <gtest/gtest.h>

#include "tests/game/character/person_fixture.h"

namespace game::test {
namespace {

using engine::Vec3;

// A change of the FightAttack value, with the world time of the frame in which it was seen.
struct Blow {
  double time;
  int attack;
};

// Holds Punch for `seconds` and returns each blow as it started (the animator value it set).
std::vector<Blow> HoldPunch(PersonWorld& w, float seconds) {
  std::vector<Blow> blows;
  int last = 0;
  w.buttons->PunchKey = true;
  // Works on world time, so a hold of 0.1 s is about five frames.
  double end = w.Now() + seconds;
  while (w.Now() < end) {
    w.Step();
    int a = w.pc->AnimGetInt("FightAttack");
    // Values below 2 are not blows. A blow is counted when the value changes, so one that lasts
    // many frames counts once, while 4 followed by 2 counts as a new blow.
    if (a >= 2 && a != last) blows.push_back({w.Now(), a});
    last = a;
  }
  w.buttons->PunchKey = false;
  return blows;
}

// The tag decides how the character treats the hit: Enemy, Player and Vehicle are used here. The
// box is a tenth of a unit wide, so its position is close to the point being tested.
engine::GameObject* Target(PersonWorld& w, const char* name, const char* tag, Vec3 at) {
  engine::GameObject* root = w.world.CreateObject(name);
  root->transform().SetPosition(at);
  root->SetTag(tag);
  root->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.1f));
  return root;
}

TEST(Punch, HeldButtonStrikesEveryPointFourteenSecondsCyclingTheCombo) {
  PersonWorld w(3);
  engine::GameObject* enemy = Target(w, "Enemy", "Enemy", Vec3(0, 1, 0.5f));
  auto* recorder = enemy->AddComponent<DamageRecorder>();
  PlayerController* pc = w.SpawnPlayer();

  // Blows start at about 0, 1.4, 2.8, 4.2 and 5.6 s, so 5.8 s holds five and ends well before a
  // sixth at 7.0. The extra half second lets the last blow land after the button is released.
  std::vector<Blow> blows = HoldPunch(w, 5.8f);
  w.StepSeconds(0.5f);
  ASSERT_EQ(blows.size(), 5u);
  int expected[] = {2, 3, 4, 2, 3};
  for (size_t i = 0; i < blows.size(); ++i) {
    EXPECT_EQ(blows[i].attack, expected[i]) << "blow " << i;
    if (i > 0) {
      // Blows are seen on frame boundaries, so a gap may be off by one frame; the small extra
      // covers rounding.
      EXPECT_NEAR(blows[i].time - blows[i - 1].time, 1.4, PersonWorld::kDt + 1e-4) << "blow " << i;
    }
  }
  ASSERT_EQ(recorder->received.size(), 5u);
  for (size_t i = 0; i < recorder->received.size(); ++i) {
    int d = recorder->received[i];
    // Hits arrive in the order of the blows, so the same index serves both lists. The blow with
    // value 4 deals 15 to 24, the others 5 to 14.
    bool third = expected[i] == 4;
    EXPECT_GE(d, third ? 15 : 5) << "blow " << i;
    EXPECT_LE(d, third ? 24 : 14) << "blow " << i;
  }
  EXPECT_EQ(pc->LastBodySound(), "Sound/Player/Snd_Throw");
  // Two seconds after the last blow the combo starts over.
  w.StepSeconds(2);
  EXPECT_EQ(pc->Punch_id, 0);
}

TEST(Punch, PlayersAlwaysTakeFiveToFourteen) {
  PersonWorld w(5);
  Target(w, "Player 9", "Player", Vec3(0.2f, 1, 0.5f));
  PlayerController* pc = w.SpawnPlayer();
  // Long enough for four blows, at about 0, 1.4, 2.8 and 4.2 s. The third is the strong one
  // against enemies, so the upper limit of 14 below shows that players are spared the bonus.
  HoldPunch(w, 4.3f);
  w.StepSeconds(0.5f);
  ASSERT_EQ(w.net->playerShots.size(), 4u);
  for (const Request& r : w.net->playerShots) {
    EXPECT_EQ(r.target, "Player 9");
    EXPECT_GE(r.amount, 5);
    EXPECT_LE(r.amount, 14);
  }
  EXPECT_EQ(pc->LastBodySound(), "Sound/Player/SndBlowHit");
}

struct ReachCase {
  const char* name;
  Vec3 at;
  bool struck;
};

// The parameter is where the target stands, relative to a player at the origin facing +z.
class PunchReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(PunchReach, OnlyInFrontAndWithinSixTenthsSideways) {
  PersonWorld w;
  engine::GameObject* enemy = Target(w, "Enemy", "Enemy", GetParam().at);
  auto* recorder = enemy->AddComponent<DamageRecorder>();
  w.SpawnPlayer();
  // A short hold starts a single blow; the wait after it gives the hit test time to run.
  HoldPunch(w, 0.1f);
  w.StepSeconds(0.6f);
  EXPECT_EQ(!recorder->received.empty(), GetParam().struck);
}

// The target's position decides, not the edge of its box. At -0.61 the box still reaches in to
// -0.56, yet it is not struck, and at z = 0 its front half is ahead of the player, yet that is not
// in front. Exactly 0.6 still counts.
INSTANTIATE_TEST_SUITE_P(Places, PunchReach,
                         ::testing::Values(ReachCase{"Ahead", Vec3(0, 1, 0.5f), true},
                                           ReachCase{"SixTenthsAside", Vec3(0.6f, 1, 0.5f), true},
                                           ReachCase{"TooFarAside", Vec3(-0.61f, 1, 0.5f), false},
                                           ReachCase{"Level", Vec3(0.3f, 1, 0), false},
                                           ReachCase{"Behind", Vec3(0, 1, -0.5f), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Punch, VehicleIsPushedButTakesNoDamage) {
  PersonWorld w;
  engine::GameObject* car = Target(w, "Vehicle 3", "Vehicle", Vec3(0, 1, 0.6f));
  auto* body = car->AddComponent<engine::RigidBody>();
  body->SetMass(2);
  // Without gravity or a starting speed, any velocity read at the end comes from the punch.
  body->SetUseGravity(false);
  w.SpawnPlayer();
  HoldPunch(w, 0.1f);
  w.StepSeconds(0.6f);
  EXPECT_TRUE(w.net->vehicleShots.empty());
  EXPECT_GT(body->velocity().z, 0.5f);
}

}  // namespace
}  // namespace game::test
