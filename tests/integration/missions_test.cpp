// The missions as the game program plays them: the offline game counts down and picks its first
// mission, a money box stays collected after a restart on the same data folder, and a joined
// client and a dedicated server show no mission, no marker and no enemy.
#include <gtest/gtest.h>

#include "game_session.h"

namespace itest {
namespace {

json Teleport(double at, json position) {
  return {{"at", at}, {"net", "teleport"}, {"position", std::move(position)}};
}

TEST(Missions, TheOfflineGameCountsDownAndStartsThePointOrTheGang) {
  GameSession s;
  pid_t red = s.StartOffline("Red", {s.DumpStep(2.5, "count"), s.DumpStep(9, "picked")}, 9.5);
  ASSERT_TRUE(s.WaitAll(30));
  ASSERT_EQ(s.ExitCode(red), 0) << s.Log(red);
  json count = s.Dump("count")["missions"];
  ASSERT_TRUE(count.is_object()) << s.Log(red);
  EXPECT_TRUE(count["enabled"].get<bool>());
  EXPECT_EQ(count["state"], "countdown");
  EXPECT_EQ(count["TextInfoTask"], "Next mission in");
  // The game scene starts after the menu's start-up frames; the countdown is somewhere in 5..1.
  const std::string line = count["TextTimeTask"];
  ASSERT_FALSE(line.empty());
  EXPECT_GE(line[0], '1');
  EXPECT_LE(line[0], '5');
  json picked = s.Dump("picked")["missions"];
  EXPECT_EQ(picked["state"], "running");
  EXPECT_TRUE(picked["IdTask"] == 1 || picked["IdTask"] == 2) << picked["IdTask"];
  EXPECT_TRUE(picked["markers"]["training"]["active"].get<bool>());
  EXPECT_TRUE(picked["markers"]["fight"]["active"].get<bool>());
}

TEST(Missions, AMoneyBoxStaysCollectedAfterARestartWithTheSameDataFolder) {
  GameSession s;
  // Box 1 of the map lies on the first avenue beside the first respawn point.
  pid_t first = s.StartOffline("Red", {s.DumpStep(2, "before"), Teleport(2.2, {96, 0.1, -125}),
                                       s.DumpStep(3, "collected")},
                               3.5);
  ASSERT_TRUE(s.Wait(first, 30));
  ASSERT_EQ(s.ExitCode(first), 0) << s.Log(first);
  auto box1 = [](const json& dump) {
    for (const json& b : dump["boxes"]["world"]) {
      if (b["IdBox"] == 1) return b;
    }
    return json();
  };
  json before = s.Dump("before");
  ASSERT_TRUE(box1(before).is_object()) << s.Log(first);
  EXPECT_TRUE(box1(before)["shown"].get<bool>());
  json collected = s.Dump("collected");
  EXPECT_FALSE(box1(collected)["shown"].get<bool>());
  EXPECT_EQ(collected["boxes"]["collected"], json::array({1}));
  const int paid = collected["prefs"]["playerMoney"];
  EXPECT_EQ(paid, box1(collected)["AddMoney"].get<int>());

  pid_t second = s.StartOffline("Red", {s.DumpStep(2, "restart"), Teleport(2.2, {96, 0.1, -125}),
                                        s.DumpStep(3, "again")},
                                3.5);
  ASSERT_TRUE(s.Wait(second, 30));
  ASSERT_EQ(s.ExitCode(second), 0) << s.Log(second);
  json restart = s.Dump("restart");
  EXPECT_FALSE(box1(restart)["shown"].get<bool>());
  EXPECT_TRUE(box1(restart)["collected"].get<bool>());
  EXPECT_EQ(s.Dump("again")["prefs"]["playerMoney"], paid) << "not paid a second time";
}

TEST(Missions, AJoinedClientAndADedicatedServerShowNoMissionMarkerOrEnemy) {
  GameSession s;
  pid_t server = s.StartServer(12, {s.DumpStep(9, "server")});
  pid_t blue = s.StartClient("Blue", {s.DumpStep(9, "client")}, 9.5);
  ASSERT_TRUE(s.WaitAll(40));
  ASSERT_EQ(s.ExitCode(blue), 0) << s.Log(blue);
  for (const char* name : {"client", "server"}) {
    json d = s.Dump(name);
    ASSERT_TRUE(d.is_object()) << name << "\n" << s.Log(name[0] == 'c' ? blue : server);
    json m = d["missions"];
    ASSERT_TRUE(m.is_object()) << name;
    EXPECT_FALSE(m["enabled"].get<bool>()) << name;
    EXPECT_FALSE(m["markers"]["training"]["active"].get<bool>()) << name;
    EXPECT_FALSE(m["markers"]["fight"]["active"].get<bool>()) << name;
    EXPECT_FALSE(m["pointer"].get<bool>()) << name;
    EXPECT_EQ(m["TextInfoTask"], "") << name;
    EXPECT_EQ(m["TextTimeTask"], "") << name;
    EXPECT_EQ(d["enemies"].size(), 0u) << name;
    EXPECT_TRUE(m["parcels"]["BoxTarget"].is_null()) << name;
    EXPECT_TRUE(m["point"]["SpawnObj"].is_null()) << name;
  }
}

}  // namespace
}  // namespace itest
