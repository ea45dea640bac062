// Each mission played on the offline map to its end: the payout into "playerMoney" and the level
// written at that moment, the texts shown, and a run that times out paying nothing.
#include "game/missions/box_money.h"
#include "game/missions/dummy.h"
#include "engine/physics/collider.h"
#include "game/missions/mission_rules.h"
#include "game/missions/parcel_area.h"
#include "tests/game/missions/mission_fixture.h"

namespace missiontest {
namespace {

// Plays missions through the real controller: a test starts one with RunAutomatic, a marker or a
// direct call, acts as the player would, then reads the texts, the money and the saved level.
class Missions : public MissionWorld {
 protected:
  // Walks into a pick-up: puts the player's body on it and lets physics see the trigger.
  void Touch(engine::GameObject* pickUp) {
    // A failed ASSERT here leaves Touch alone and the calling test goes on, so tests that need the
    // object check it themselves as well.
    ASSERT_NE(pickUp, nullptr);
    Teleport(pickUp->transform().position());
    Frames(2);
  }
};

class MissionsAtParcelLevel2 : public Missions {
 protected:
  // Prefill runs before the scene is loaded, so the saved level is already there when the mission
  // reads it.
  void Prefill() override { Prefs().SetInt(game::KeyTaskLevelBox, 2); }
};

TEST_F(MissionsAtParcelLevel2, ParcelsAllCollectedPayTheBaseAnd200PerLevelAndRaiseTheLevel) {
  Seconds(1);
  RunAutomatic(0);
  Frames(2);
  ASSERT_TRUE(tasks->taskBox.TaskStart);
  // 3 from the table and the saved level 2 make 5, the number of passes in the loop below.
  EXPECT_EQ(tasks->taskBox.MustCollectedBox, 5) << "3 and the level";
  EXPECT_EQ(tasks->InfoLine(), tasks->textFindParcels + " \n " + tasks->textLevel + " 2");
  EXPECT_TRUE(tasks->Pointer->activeSelf());
  for (int i = 0; i < 5; ++i) {
    // Read again on each pass: once a parcel is collected, BoxTarget refers to the next one.
    engine::GameObject* parcel = tasks->taskBox.BoxTarget.Get();
    ASSERT_NE(parcel, nullptr) << "parcel " << i;
    EXPECT_LE(parcel->transform().position().y, 4.0f);
    if (i == 0) {
      // A parcel turns 1 degree a frame about its own z axis.
      const engine::Quat r0 = parcel->transform().rotation();
      Frames(1);
      EXPECT_NEAR(engine::Angle(r0, parcel->transform().rotation()), 1.0f, 0.05f);
    }
    const float before = tasks->taskBox.TimeTask;
    Touch(parcel);
    EXPECT_EQ(tasks->taskBox.CollectedBox, i + 1);
    // The fifth parcel ends the mission, so it shows the final text instead of the bonus and the
    // money may already be paid.
    if (i < 4) {
      EXPECT_EQ(tasks->InfoLine(), "+10" + tasks->textSec);
      // Ten seconds are added while the frames inside Touch take a few hundredths off, so the
      // check asks for a little less than 10.
      EXPECT_GT(tasks->taskBox.TimeTask, before + 9);
    }
    if (i < 4) {
      EXPECT_EQ(Money(), 0) << "nothing is paid while the mission runs";
    }
  }
  Frames(2);
  EXPECT_TRUE(tasks->taskBox.TaskFinish);
  EXPECT_EQ(tasks->InfoLine(), tasks->textMissionComplete);
  EXPECT_EQ(tasks->taskBox.AddMoney, 200) << "the mission table's parcel reward";
  // The base of 200 and 200 for each level: 200 + 2 x 200 = 600. The level paid for is the one the
  // mission started at, 2, although 3 is saved.
  EXPECT_EQ(Money(), 200 + 400);
  EXPECT_EQ(Saved(game::KeyTaskLevelBox), 3);
  EXPECT_FALSE(tasks->Pointer->activeSelf());
  // None of the five places came from the fallback point, so the search found low ground each
  // time.
  EXPECT_EQ(tasks->parcelFallbacks, 0);
}

TEST_F(Missions, ParcelsNotCollectedInTimeFailAndPayNothing) {
  Seconds(1);
  RunAutomatic(0);
  Frames(2);
  ASSERT_NE(tasks->taskBox.BoxTarget.Get(), nullptr);
  // 30 s: 20 at full speed and the last 10 at half speed, 40 s in all.
  Seconds(39);
  EXPECT_FALSE(tasks->taskBox.TaskFinish);
  // 39 s have passed without an end, so the failure has to fall in the next two, around the 40 s
  // worked out above.
  ASSERT_TRUE(FramesUntil([&] { return tasks->taskBox.TaskFinish; }, 2));
  EXPECT_EQ(tasks->InfoLine(), tasks->textMissionFailed);
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Saved(game::KeyTaskLevelBox), 0);
  Frames(2);
  EXPECT_FALSE(tasks->taskBox.BoxTarget) << "the parcel is removed";
  // The result stays up for about five seconds before the countdown to the next mission starts
  // again.
  Seconds(5.1f);
  EXPECT_TRUE(tasks->CountdownRunning());
}

TEST_F(Missions, ReachingThePointPaysItsRewardAndTheMoneyBoxesComeBack) {
  Seconds(1);
  RunAutomatic(1);
  Frames(2);
  engine::GameObject* boxes = tasks->getToPoint.BoxMoney.Get();
  ASSERT_NE(boxes, nullptr);
  ASSERT_GT(boxes->transform().childCount(), 0);
  // The boxes are switched off one by one under their parent, so the children are what has to be
  // checked, here and when they come back.
  for (engine::Transform* c : boxes->transform().children()) EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_EQ(tasks->InfoLine(), tasks->textFindItem);
  Touch(tasks->getToPoint.SpawnObj.Get());
  Frames(2);
  EXPECT_TRUE(tasks->getToPoint.TaskDone);
  EXPECT_EQ(tasks->InfoLine(), tasks->textMissionComplete);
  EXPECT_EQ(tasks->getToPoint.AddMoney, 300);
  EXPECT_EQ(Money(), 300);
  Seconds(5.1f);
  for (engine::Transform* c : boxes->transform().children()) EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_TRUE(tasks->CountdownRunning());
}

TEST_F(Missions, TheGangAtLevel0IsOneEasyEnemyAndKillingItPays200AndLevel1) {
  Seconds(1);
  RunAutomatic(2);
  Frames(3);
  ASSERT_TRUE(tasks->eliminateGang.TaskStart);
  // One enemy at level 0. The test at level 10 below gets two, and harder ones.
  EXPECT_EQ(tasks->eliminateGang.MustEnemy, 1);
  auto enemies = world->FindObjectsOfType<game::AIEnemy>();
  ASSERT_EQ(enemies.size(), 1u);
  EXPECT_EQ(enemies[0]->AILevel, game::LevelAI::Easy);
  EXPECT_TRUE(enemies[0]->eliminateGang);
  EXPECT_EQ(enemies[0]->AIHP, 100);
  EXPECT_TRUE(tasks->Pointer->activeSelf());
  EXPECT_FALSE(tasks->eliminateGang.SearchBand);
  // A hit from afar finds the gang at once: the kill clock and no arrow.
  enemies[0]->gameObject()->SendMessage("ApplyDamage", 30);
  EXPECT_TRUE(tasks->eliminateGang.SearchBand);
  // Exactly 120 because no frame has run since the hit: the message itself resets the clock.
  EXPECT_FLOAT_EQ(tasks->eliminateGang.TimeTask, 120);
  EXPECT_FALSE(tasks->Pointer->activeSelf());
  // 30 and 70 use up the health of 100, so this hit kills the single enemy and with it ends the
  // mission.
  enemies[0]->gameObject()->SendMessage("ApplyDamage", 70);
  Frames(2);
  EXPECT_TRUE(tasks->eliminateGang.TaskFinish);
  EXPECT_EQ(tasks->InfoLine(), tasks->textMissionComplete);
  EXPECT_EQ(Money(), 200);
  EXPECT_EQ(Saved(game::KeyTaskLevelEliminateGang), 1);
}

TEST_F(Missions, TheGangIsFoundWithin30UnitsAndFailsWhenTheClockRunsOut) {
  Seconds(1);
  RunAutomatic(2);
  Frames(3);
  engine::GameObject* location = tasks->eliminateGang.PointTask.Get();
  ASSERT_NE(location, nullptr);
  // 25 units is inside the 30 at which the gang counts as found, with no hit needed.
  Teleport(location->transform().position() + engine::Vec3(25, 0, 0));
  Frames(2);
  EXPECT_TRUE(tasks->eliminateGang.SearchBand);
  // Less than one frame of 0.02 s, so the clock runs out in the frames below instead of after two
  // minutes.
  tasks->eliminateGang.TimeTask = 0.01f;
  Frames(3);
  // The two lines carry different things here: the reason goes to the info line and the failure
  // itself to the time line.
  EXPECT_EQ(tasks->InfoLine(), tasks->textFailedNoDestoroy);
  EXPECT_EQ(tasks->TimeLine(), tasks->textMissionFailed);
  EXPECT_EQ(Money(), 0);
  Frames(2);
  EXPECT_TRUE(world->FindObjectsOfType<game::AIEnemy>().empty()) << "a failed gang is removed";
}

class MissionsAtGangLevel10 : public Missions {
 protected:
  // Level 10 is high enough for two enemies of the Hard level.
  void Prefill() override { Prefs().SetInt(game::KeyTaskLevelEliminateGang, 10); }
};

TEST_F(MissionsAtGangLevel10, SpawnsTwoHardEnemies) {
  Seconds(1);
  RunAutomatic(2);
  Frames(3);
  auto enemies = world->FindObjectsOfType<game::AIEnemy>();
  ASSERT_EQ(enemies.size(), 2u);
  for (auto* e : enemies) EXPECT_EQ(e->AILevel, game::LevelAI::Hard);
  // The first kill adds 10 s and says so; the second ends the mission.
  enemies[0]->gameObject()->SendMessage("ApplyDamage", 1000);
  EXPECT_EQ(tasks->eliminateGang.KillEnemy, 1);
  // The hit finds the gang and sets the clock to 120, then the kill adds 10. Both happen in one
  // message with no frame in between, which is why the sum is exact.
  EXPECT_FLOAT_EQ(tasks->eliminateGang.TimeTask, 120 + 10);
  EXPECT_EQ(tasks->InfoLine(), "+10 " + tasks->textSec + " " + tasks->textTime);
  enemies[1]->gameObject()->SendMessage("ApplyDamage", 1000);
  Frames(2);
  // 100 for each of level + 1, and 100 more: 100 x 11 + 100 = 1200. The same sum at level 0 gives
  // the 200 of the earlier test.
  EXPECT_EQ(Money(), 100 * 11 + 100);
  EXPECT_EQ(Saved(game::KeyTaskLevelEliminateGang), 11);
}

TEST(ParcelArea, WithoutLowGroundTheParcelGoesToTheFallbackPointAfterABoundedSearch) {
  engine::World w(1);
  engine::PhysicsSystem::Of(w);
  // Nothing but a plateau at height 10 over the whole area.
  engine::GameObject* high = w.CreateObject("High");
  high->transform().SetPosition(engine::Vec3(220, 5, -215));
  // The top is at 5 + 10 / 2 = 10. The box spans x from -80 to 520 and z from -515 to 85, wider
  // than the search area checked below, so no try can land beside it.
  high->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(600, 10, 600));
  // A frame lets physics take in the new collider before the search looks for ground; the same is
  // done after the plateau is moved.
  w.Frame(0.02f);
  const game::missions::ParcelSpot spot = game::missions::FindParcelSpot(w, engine::Vec3(1, 2, 3));
  EXPECT_TRUE(spot.fallback);
  // The search used up all its tries and stopped, then returned the point passed in unchanged.
  EXPECT_EQ(spot.tries, game::missions::kParcelTries);
  EXPECT_EQ(spot.position, engine::Vec3(1, 2, 3));
  // And on the real ground the search ends on low ground.
  high->transform().SetPosition(engine::Vec3(220, -5, -215));
  w.Frame(0.02f);
  const game::missions::ParcelSpot low = game::missions::FindParcelSpot(w);
  EXPECT_FALSE(low.fallback);
  // The lowered plateau has its top at -5 + 5 = 0, which is the height the parcel must get.
  EXPECT_NEAR(low.position.y, 0, 1e-3f);
  EXPECT_GE(low.position.x, -20);
  EXPECT_LE(low.position.x, 459);
  EXPECT_GE(low.position.z, -419);
  EXPECT_LE(low.position.z, -10);
}

TEST_F(Missions, TrainingWithFiveTargetsDestroyedPays500AndLevelsUp) {
  Seconds(1);
  // Standing on the marker is what starts this mission; the countdown is not used.
  Teleport(tasks->combatTraining.TaskEnter->transform().position());
  Frames(3);
  ASSERT_EQ(tasks->IdTask, 3);
  for (int i = 0; i < 5; ++i) {
    // InstObject moves on to the next target after each one destroyed, so it is read anew.
    engine::GameObject* target = tasks->combatTraining.InstObject.Get();
    ASSERT_NE(target, nullptr);
    auto* dummy = target->GetComponent<game::Dummy>();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->DummyHP, 80);
    const engine::Vec3 p = target->transform().position();
    const engine::Vec3 c = tasks->combatTraining.PointSpawn->transform().position();
    EXPECT_GE(p.x - c.x, -22);
    EXPECT_LE(p.x - c.x, 21);
    EXPECT_GE(p.z - c.z, -7);
    EXPECT_LE(p.z - c.z, 6);
    // A hit on the board reaches the target's root, as the player's shot sends it.
    target->transform().Find("Body")->gameObject()->transform().root()->gameObject()->SendMessage("ApplyDamage", 90);
    Frames(2);
    // 90 damage against 80 health destroys a target with one hit, so the count rises by one each
    // pass.
    EXPECT_EQ(tasks->combatTraining.NumberDestroyedTarget, i + 1);
  }
  // Five targets do not end the training. It runs until its clock is out, and so a sixth target is
  // still standing, which the last check expects to be gone.
  ASSERT_TRUE(FramesUntil([&] { return tasks->combatTraining.TaskFinish; }, 61));
  EXPECT_EQ(tasks->InfoLine(), tasks->textDestroyTarget + " 5 " + tasks->textLevel + " +1");
  EXPECT_EQ(Money(), 500);
  EXPECT_EQ(Saved(game::KeyCombatTrainingLevel), 1);
  Frames(2);
  EXPECT_FALSE(tasks->combatTraining.InstObject) << "the standing target is removed";
}

TEST_F(Missions, TheFightWonAtLevel0Pays300AndRaisesItsLevel) {
  Seconds(1);
  Teleport(tasks->battleNoRules.TaskEnter->transform().position());
  Frames(3);
  ASSERT_EQ(tasks->IdTask, 4);
  EXPECT_TRUE(tasks->battleNoRules.Fence->activeSelf());
  // Gives null when there is no opponent, so the ASSERT below reports it instead of the test
  // crashing.
  game::AIEnemy* opponent = tasks->battleNoRules.InstEnemy ? tasks->battleNoRules.InstEnemy->GetComponent<game::AIEnemy>() : nullptr;
  ASSERT_NE(opponent, nullptr);
  EXPECT_EQ(opponent->AILevel, game::LevelAI::Normal);
  EXPECT_TRUE(opponent->battleNoRules);
  EXPECT_EQ(opponent->AIHP, 100);
  opponent->gameObject()->SendMessage("ApplyDamage", 100);
  Frames(3);
  EXPECT_TRUE(tasks->battleNoRules.TaskFinish);
  EXPECT_EQ(tasks->InfoLine(), tasks->textWin);
  EXPECT_EQ(Money(), 300);
  EXPECT_EQ(Saved(game::KeyBattleNoRulesLevel), 1);
  EXPECT_FALSE(tasks->battleNoRules.Fence->activeSelf());
  // Standing on the marker starts a fight, as above, so the player moves off before the marker is
  // shown again.
  Teleport(tasks->battleNoRules.TaskEnter->transform().position() + engine::Vec3(0, 0, 5));  // off the marker
  Seconds(5.1f);
  EXPECT_TRUE(tasks->battleNoRules.TaskEnter->activeSelf());
  EXPECT_TRUE(tasks->CountdownRunning());
}

TEST_F(Missions, TheFightLostByTheClockPaysNothingAndRemovesTheOpponent) {
  Seconds(1);
  // Started by a direct call, so the player is not on the marker.
  tasks->StartBattleNoRules();
  Frames(2);
  ASSERT_TRUE(tasks->battleNoRules.InstEnemy);
  tasks->battleNoRules.TimeTask = 0.01f;
  Frames(3);
  EXPECT_EQ(tasks->InfoLine(), tasks->textDefeat);
  EXPECT_EQ(Money(), 0);
  // A lost fight leaves the saved level where it was, at 0.
  EXPECT_EQ(Saved(game::KeyBattleNoRulesLevel), 0);
  Frames(2);
  EXPECT_TRUE(world->FindObjectsOfType<game::AIEnemy>().empty());
}

class MissionsAfterAFightAtLevel3 : public Missions {
 protected:
  // The saved level of the fight, not of the gang: the gang itself stays at level 0 and has one
  // member.
  void Prefill() override { Prefs().SetInt(game::KeyBattleNoRulesLevel, 3); }
};

TEST_F(MissionsAfterAFightAtLevel3, GangMembersTakeTheFightsBaseHealthAndItsLevel) {
  Seconds(1);
  RunAutomatic(2);
  Frames(3);
  auto before = world->FindObjectsOfType<game::AIEnemy>();
  ASSERT_EQ(before.size(), 1u);
  // The saved level 3 has no effect on the gang yet. It first counts once a fight has started in
  // this scene, as the second half shows.
  EXPECT_EQ(before[0]->AIHP, 100) << "no fight has started in this scene yet";
  tasks->StartBattleNoRules();
  Frames(2);
  tasks->battleNoRules.TimeTask = 0.01f;
  Frames(3);
  Seconds(5.1f);
  RunAutomatic(2);
  // The first gang run was cut short by the fight. Clearing its start flag lets mission 2 set up a
  // new gang.
  tasks->eliminateGang.TaskStart = false;
  Frames(3);
  int found130 = 0;
  // Counts members with the raised health rather than all enemies, so one left from the first run
  // does not matter. 130 is the base of 100 and 30 more at fight level 3.
  for (auto* e : world->FindObjectsOfType<game::AIEnemy>()) found130 += e->AIHP == 130;
  EXPECT_EQ(found130, 1);
}

}  // namespace
}  // namespace missiontest
