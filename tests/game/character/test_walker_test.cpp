// The developers' test walker: the character walks the "AITest" waypoints by itself.
#include <gtest/gtest.h>

#include <set>

#include "game/character/ai_pl_test.h"
#include "tests/game/character/person_fixture.h"

namespace game::test {
namespace {

using engine::Vec3;

TEST(TestWalker, NextWaypointNeverTargetsTheLastAndStaysInRange) {
  struct Case {
    int count, current, next;
  };
  const Case cases[] = {
      {4, 0, 1}, {4, 1, 2}, {4, 2, 0},  // four children: the first three in turn
      {3, 0, 1}, {3, 1, 0},
      {2, 0, 0},                       // two: the last is never a target, so the first again
      {1, 0, 0},                       // one waypoint: it stays the target
      {0, 0, 0},                       // none: nothing to index
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AIPlTest::NextPoint(c.current, c.count), c.next) << c.count << " waypoints, at " << c.current;
  }
}

AIPlTest* AddWalker(PersonWorld& w, bool on) {
  AIPlTest* walker = nullptr;
  w.world.Build([&] {
    walker = w.player->AddComponent<AIPlTest>();
    walker->AiTestOn = on;
    return w.player;
  });
  return walker;
}

TEST(TestWalker, WalksTheFirstThreeOfFourWaypointsInTurn) {
  PersonWorld w;
  engine::GameObject* route = w.world.CreateObject("AITest");
  const Vec3 points[4] = {{0, 0, 6}, {6, 0, 6}, {6, 0, 0}, {-20, 0, -20}};
  for (const Vec3& p : points) w.world.CreateObject("Point", route)->transform().SetPosition(p);
  w.SpawnPlayer();
  AIPlTest* walker = AddWalker(w, true);
  w.Step();
  EXPECT_TRUE(w.pc->AITest);
  std::set<int> targets;
  float farthestFromLast = 1e9f;
  for (int i = 0; i < 1500; ++i) {
    w.Step();
    targets.insert(walker->idPointMove);
    farthestFromLast = std::min(farthestFromLast, engine::Distance(w.player->transform().position(), points[3]));
  }
  EXPECT_EQ(targets, (std::set<int>{0, 1, 2}));
  EXPECT_GT(farthestFromLast, 15);  // it never set out for the last one
}

TEST(TestWalker, SwitchedOffItRemovesItselfAndLeavesTheJoystickAlone) {
  PersonWorld w;
  w.SpawnPlayer();
  AddWalker(w, false);
  w.Step(2);
  EXPECT_EQ(w.player->GetComponent<AIPlTest>(), nullptr);
  EXPECT_FALSE(w.pc->AITest);
}

TEST(TestWalker, OneWaypointOrNoneStaysInRange) {
  for (int count : {0, 1}) {
    PersonWorld w;
    engine::GameObject* route = w.world.CreateObject("AITest");
    if (count == 1) w.world.CreateObject("Point", route)->transform().SetPosition(Vec3(0, 0, 4));
    w.SpawnPlayer();
    AIPlTest* walker = AddWalker(w, true);
    w.StepSeconds(6);
    EXPECT_EQ(walker->idPointMove, 0);
    if (count == 1) {
      EXPECT_LT(engine::Distance(w.player->transform().position(), Vec3(0, 0, 4)), 1.0f);
    } else {
      EXPECT_LT(engine::Magnitude(w.player->transform().position()), 0.1f);  // nowhere to go
    }
  }
}

}  // namespace
}  // namespace game::test
