// The same script with the same seed and frame time ends in the same state on every run: the
// offline game as a whole, and a dedicated server with two clients as the server decides it. A
// mismatch names the first differing section of the dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "dump_digest.h"
#include "game_session.h"

namespace itest {
namespace {

json Joystick(double at, double x, double y) { return {{"at", at}, {"joystick", "MoveJoystick"}, {"x", x}, {"y", y}}; }

json Key(double at, const char* key, bool down) { return {{"at", at}, {"key", key}, {"down", down}}; }

// What a joined client holds that does not depend on when its packets arrived: the chat's lines
// and each player's name, health, weapon and whether it is the local one, by name. (Positions,
// HUD timers and remote views move with the moment of joining and the network's timing.)
json ClientView(const json& dump) {
  json players = json::array();
  if (dump.is_object() && dump.contains("players")) {
    for (const json& p : dump["players"]) {
      players.push_back({{"name", p.value("name", "")},
                         {"health", p.value("health", -1)},
                         {"weapon", p.value("weapon", json())},
                         {"local", p.value("local", false)}});
    }
  }
  std::sort(players.begin(), players.end(),
            [](const json& a, const json& b) { return a["name"].get<std::string>() < b["name"].get<std::string>(); });
  json lines = dump.is_object() && dump.contains("chat") ? dump["chat"].value("lines", json::array()) : json::array();
  return {{"players", players}, {"chatLines", lines}};
}

TEST(DumpDigest, EqualDumpsShareTheDigestAndTheFirstDifferingSectionIsNamed) {
  const json base = {{"chat", {{"lines", {"a"}}}}, {"players", {{{"name", "Red"}, {"health", 100}}}}, {"time", 6}};
  struct Case {
    json other;
    std::string difference;
  };
  json hurt = base, talked = base, both = base, lost = base;
  hurt["players"][0]["health"] = 70;
  talked["chat"]["lines"].push_back("b");
  both["players"][0]["health"] = 70;
  both["chat"]["lines"] = json::array();
  lost.erase("chat");
  const Case cases[] = {
      {base, ""},
      {hurt, "players: players[0].health 100 != 70"},
      {talked, "chat: chat.lines 1 entries != 2, the first extra \"b\""},
      {both, "chat: chat.lines 1 entries != 0, the first extra \"a\""},  // the first section in key order
      {lost, "chat: chat {\"lines\":[\"a\"]} != \"missing\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstDifference(base, c.other), c.difference) << c.other;
    EXPECT_EQ(DumpDigest(base) == DumpDigest(c.other), c.difference.empty()) << c.other;
  }
  json measured = base;
  measured["server"] = {{"cpuMsMedian", 0.4}};
  measured["players"][0]["latency"] = 18;
  EXPECT_EQ(WithoutMeasurements(measured), base);
}

TEST(Determinism, TheOfflineGameEndsInTheSameStateOnEveryRun) {
  const std::vector<json> steps = {
      Joystick(1, 0.3, 1),    Joystick(2.5, 0, 0),          Net(2.6, "weapon", {{"slot", 3}, {"weaponType", 2}, {"gun", 1}}),
      Key(3, "Space", true),  Key(3.1, "Space", false),     Net(3.5, "chat", {{"text", "hello"}}),
      Net(4, "fall", {{"amount", 30}}), Joystick(4.2, -1, 0.5), Joystick(5, 0, 0)};
  GameSession runs[2];
  for (GameSession& s : runs) {
    std::vector<json> script = steps;
    script.push_back(s.DumpStep(6, "end"));
    s.StartOffline("Red", script, 6.5);
  }
  for (GameSession& s : runs) ASSERT_TRUE(s.WaitAll(60));
  json a = WithoutMeasurements(runs[0].Dump("end")), b = WithoutMeasurements(runs[1].Dump("end"));
  ASSERT_TRUE(a.is_object() && b.is_object()) << "a run wrote no dump";
  ASSERT_EQ(a["players"].size(), 1u) << a["players"];
  EXPECT_EQ(DumpDigest(a), DumpDigest(b)) << "first difference: " << FirstDifference(a, b);
}

TEST(Determinism, ADedicatedServerWithTwoClientsEndsInTheSameStateOnEveryRun) {
  // Players stand still where they are put, so every copy of them comes to rest at the same place.
  // What one player does to another waits until 6 s, long after both have joined even on a
  // loaded machine.
  const std::vector<json> red = {Net(2, "teleport", {{"position", {10, 2, 10}}}),
                                 Net(6, "shoot", {{"target", "Blue"}, {"amount", 30}}),
                                 Net(6.2, "chat", {{"text", "hello"}}),
                                 Net(6.4, "weapon", {{"slot", 3}, {"weaponType", 2}, {"gun", 1}})};
  const std::vector<json> blue = {Net(2.5, "teleport", {{"position", {12, 2, 10}}}), Net(6.6, "chat", {{"text", "hi"}}),
                                  Net(6.8, "fall", {{"amount", 20}})};
  GameSession runs[2];
  pid_t servers[2];
  for (int i = 0; i < 2; ++i) {
    GameSession& s = runs[i];
    servers[i] = s.StartServer(12, {s.DumpStep(9, "server-end")});
    std::vector<json> r = red;
    r.push_back(s.DumpStep(9, "red-end"));
    s.StartClient("Red", r, 10);
  }
  // Blue joins once Red is in, so both runs hand out the network ids in the same order.
  for (int i = 0; i < 2; ++i) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (runs[i].Log(servers[i]).find(", 1 online") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(runs[i].Log(servers[i]).find(", 1 online"), std::string::npos) << runs[i].Log(servers[i]);
    std::vector<json> b = blue;
    b.push_back(runs[i].DumpStep(9, "blue-end"));
    runs[i].StartClient("Blue", b, 10);
  }
  for (GameSession& s : runs) ASSERT_TRUE(s.WaitAll(60));

  json a = WithoutMeasurements(runs[0].Dump("server-end")), b = WithoutMeasurements(runs[1].Dump("server-end"));
  ASSERT_TRUE(a.is_object() && b.is_object()) << "a server wrote no dump";
  ASSERT_EQ(a["players"].size(), 2u) << a["players"];
  EXPECT_EQ(DumpDigest(a), DumpDigest(b)) << "server, first difference: " << FirstDifference(a, b);
  for (const char* client : {"red-end", "blue-end"}) {
    json x = ClientView(runs[0].Dump(client)), y = ClientView(runs[1].Dump(client));
    EXPECT_EQ(DumpDigest(x), DumpDigest(y)) << client << ", first difference: " << FirstDifference(x, y);
  }
}

}  // namespace
}  // namespace itest
