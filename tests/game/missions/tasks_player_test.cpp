// The mission controller on the offline map: the countdown and the pick, the info line's hold,
// the clocks, ResetTask through the markers, the end routine, and the mended fault of a marker
// mission entered during the 5 s wait of an ended mission.
#include <set>

#include "engine/ui/text.h"
#include "game/missions/mission_rules.h"
#include "tests/game/missions/mission_fixture.h"

namespace missiontest {
namespace {

using game::TasksPlayer;

class Controller : public MissionWorld {};

TEST_F(Controller, CountsDownFromFiveAndPicksThePointOrTheGangFirst) {
  ASSERT_TRUE(tasks->CountdownRunning());
  // The numbers shown, in order (the unit arrives with the texts, 0.5 s after start).
  std::vector<int> shown;
  while (tasks->CountdownRunning()) {
    const bool copied = tasks->textsCopied;  // before this frame's lines were written
    const int n = std::stoi(tasks->TimeLine());
    if (shown.empty() || shown.back() != n) shown.push_back(n);
    EXPECT_EQ(tasks->IdTask, 0);
    Frames(1);
    if (copied && tasks->CountdownRunning()) {
      EXPECT_EQ(tasks->InfoLine(), tasks->textTaskAcross);
      EXPECT_EQ(tasks->TimeLine().substr(tasks->TimeLine().find(' ')), " " + tasks->textSec);
    }
  }
  EXPECT_TRUE(tasks->textsCopied);
  // Rounded half to even: 4.5 already shows 4, the last half second 0.
  EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 1, 0}));
  EXPECT_TRUE(tasks->IdTask == 1 || tasks->IdTask == 2) << tasks->IdTask;
  EXPECT_STREQ(tasks->State(), "running");
}

TEST_F(Controller, TextsAreCopiedOnceHalfASecondAfterStart) {
  EXPECT_FALSE(tasks->textsCopied);
  EXPECT_TRUE(tasks->textSec.empty());
  Seconds(0.6f);
  ASSERT_TRUE(tasks->textsCopied);
  auto& shared = game::LocalizedTexts::Of(*world);
  EXPECT_EQ(tasks->textSec, shared.textSec);
  EXPECT_FALSE(tasks->textMissionComplete.empty());
  // A language chosen later reaches the mission texts only with the next game scene.
  const std::string before = tasks->textMissionComplete;
  shared.textMissionComplete = "Миссия выполнена";
  Seconds(1);
  EXPECT_EQ(tasks->textMissionComplete, before);
}

TEST(ControllerRules, SecondsRoundHalfToEvenAndTheAutomaticClockHalvesBelowTen) {
  EXPECT_EQ(game::missions::SecondsText(2.5f, "s"), "2 s");
  EXPECT_EQ(game::missions::SecondsText(3.5f, "s"), "4 s");
  EXPECT_EQ(game::missions::SecondsText(4.49f, "sec"), "4 sec");
  float t = 12;
  int frames = 0;
  while (t > 0) {
    t = game::missions::TickAutomaticClock(t, 0.02f);
    ++frames;
  }
  EXPECT_NEAR(frames * 0.02f, 22.0f, 0.05f) << "2 s at full speed and 20 s at half";
}

TEST(ControllerRules, GangSizeRewardsAndLevelsFollowTheTables) {
  using namespace game::missions;
  struct Row {
    int level, must;
    game::LevelAI ai;
  };
  for (Row r : {Row{0, 1, game::LevelAI::Easy}, Row{3, 4, game::LevelAI::Easy}, Row{4, 1, game::LevelAI::Normal},
                Row{9, 6, game::LevelAI::Normal}, Row{10, 2, game::LevelAI::Hard}, Row{14, 6, game::LevelAI::Hard},
                Row{15, 6, game::LevelAI::Impossible}, Row{40, 6, game::LevelAI::Impossible}}) {
    EXPECT_EQ(GangForLevel(r.level).mustEnemy, r.must) << r.level;
    EXPECT_EQ(GangForLevel(r.level).level, r.ai) << r.level;
  }
  EXPECT_EQ(ParcelReward(200, 9), 2000);
  EXPECT_EQ(ParcelLevelAfterWin(9), 10);
  EXPECT_EQ(ParcelLevelAfterWin(10), 10);
  EXPECT_EQ(GangReward(1), 200);
  EXPECT_EQ(TrainingReward(4, TrainingLevelAfter(0, 4)), 200);
  EXPECT_EQ(TrainingReward(5, TrainingLevelAfter(0, 5)), 500);
  EXPECT_EQ(FightReward(0), 300);
  EXPECT_EQ(FightReward(3), 450);
}

TEST_F(Controller, NoAutomaticMissionIsPickedTwiceInARow) {
  std::set<int> seen;
  int last = tasks->IdTask;
  for (int round = 0; round < 12; ++round) {
    tasks->TimeToStartTaskTemp = 0.01f;
    Frames(1);
    EXPECT_NE(tasks->IdTask, last);
    seen.insert(tasks->IdTask);
    last = tasks->IdTask;
    tasks->ResetTask();
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(Controller, AMarkerMissionEnteredDuringTheEndWaitRunsToItsOwnEndAndRestoresItsMarker) {
  Seconds(1);
  RunAutomatic(1);  // reach a point; let it fail quickly
  Frames(2);
  tasks->getToPoint.TimeTask = 0.01f;
  Frames(3);
  ASSERT_TRUE(tasks->getToPoint.TaskFinish);
  Seconds(2);  // inside the 5 s wait
  tasks->StartCombatTraining();
  ASSERT_EQ(tasks->IdTask, 3);
  engine::GameObject* marker = tasks->combatTraining.TaskEnter.Get();
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->activeSelf());
  Seconds(4);  // the point mission's wait is over
  EXPECT_FALSE(tasks->CountdownRunning()) << "the training was cut off";
  EXPECT_EQ(tasks->IdTask, 3);
  EXPECT_GT(tasks->combatTraining.TimeTask, 50);
  EXPECT_TRUE(tasks->getToPoint.BoxMoney->transform().GetChild(0)->gameObject()->activeSelf())
      << "the point mission's end routine still shows the money boxes";
  // The training ends by its clock, then its own end routine shows the marker and counts down.
  ASSERT_TRUE(FramesUntil([&] { return tasks->combatTraining.TaskFinish; }, 60));
  Seconds(5.1f);
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_TRUE(tasks->CountdownRunning());
}

TEST_F(Controller, AFightEnteredDuringTrainingLeavesTheTrainingMarkerShownAndItsTargetGone) {
  Seconds(1);
  tasks->StartCombatTraining();
  Frames(2);
  engine::GameObject* target = tasks->combatTraining.InstObject.Get();
  ASSERT_NE(target, nullptr);
  tasks->StartBattleNoRules();
  Frames(2);
  EXPECT_EQ(tasks->IdTask, 4);
  EXPECT_FALSE(tasks->combatTraining.InstObject);
  EXPECT_TRUE(tasks->combatTraining.TaskEnter->activeSelf());
  EXPECT_FALSE(tasks->battleNoRules.TaskEnter->activeSelf());
  EXPECT_TRUE(tasks->battleNoRules.Fence->activeSelf());
  // The training pays nothing for being abandoned.
  EXPECT_EQ(Money(), 0);
}

TEST_F(Controller, TheTrainingMarkerStartsTrainingAtOnceAndTheParcelIsRemovedWithoutReward) {
  Seconds(1);
  RunAutomatic(0);
  Frames(2);
  ASSERT_TRUE(tasks->taskBox.TaskStart);
  engine::GameObject* parcel = tasks->taskBox.BoxTarget.Get();
  ASSERT_NE(parcel, nullptr);
  // Walk into the training marker (a real trigger).
  Teleport(tasks->combatTraining.TaskEnter->transform().position());
  Frames(3);
  EXPECT_EQ(tasks->IdTask, 3);
  EXPECT_FALSE(tasks->taskBox.TaskStart);
  EXPECT_FALSE(tasks->taskBox.BoxTarget);
  EXPECT_EQ(tasks->InfoLine(), tasks->textCombatTask + " \n " + tasks->textLevel + " 0");
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Saved(game::KeyTaskLevelBox), 0);
  EXPECT_NE(tasks->combatTraining.InstObject.Get(), nullptr) << "the first target stands";
}

TEST_F(Controller, TheTrainingMarkerDuringAGangLeavesTheGangStanding) {
  Seconds(1);
  RunAutomatic(2);
  Frames(3);
  ASSERT_TRUE(tasks->eliminateGang.TaskStart);
  const size_t members = tasks->eliminateGang.createEnemy.size();
  ASSERT_GE(members, 1u);
  tasks->StartCombatTraining();
  Frames(3);
  EXPECT_EQ(world->FindObjectsOfType<game::AIEnemy>().size(), members);
  EXPECT_FALSE(tasks->eliminateGang.TaskStart);
}

}  // namespace
}  // namespace missiontest
