// The lobby end to end on 127.0.0.1: the real master-server program, a real dedicated server that
// registers itself, and real headless menus that list it, join it and see its count.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game_session.h"
#include "tests/game/lobby/master_server_process.h"

namespace itest {
namespace {

using Clock = std::chrono::steady_clock;

json Step(double at, const char* action, json value) { return {{"at", at}, {action, std::move(value)}}; }

// The lobby section of a dump, or null while the dump is missing or half written.
json Lobby(const json& dump) {
  if (!dump.is_object() || !dump.contains("lobby")) return nullptr;
  return dump["lobby"];
}

std::vector<std::string> Entries(const json& lobby) {
  std::vector<std::string> out;
  if (!lobby.is_object()) return out;
  for (const json& e : lobby["entries"]) out.push_back(e.value("text", ""));
  return out;
}

bool WaitFor(const std::function<bool()>& done, double seconds, game::test::MasterServerProcess& master) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    master.Read();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(Lobby, ADedicatedServerRegistersAMenuJoinsItAndItLeavesTheListWhenItStops) {
  game::test::MasterServerProcess master;
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"}));
  ASSERT_TRUE(WaitFor([&] { return master.Port() != 0; }, 10, master)) << master.Output();
  const std::string masterArg = "--master 127.0.0.1:" + std::to_string(master.Port());

  GameSession s;
  pid_t server = s.StartServer(60, {}, "--auto-register --server-name Harbour " + masterArg);
  ASSERT_TRUE(WaitFor([&] { return master.Count("Регистрацыя нового хоста!") > 0; }, 20, master)) << master.Output();

  // Red picks the server from the list and joins it.
  pid_t red = s.StartMenu("red",
                          {s.DumpStep(3, "red-list"), {{"at", 3.1}, {"type", "InputNamePlayer"}, {"text", "Red"}},
                           Step(3.2, "press", "ButtonSelectServer_0"), s.DumpStep(3.3, "red-chosen"),
                           Step(3.4, "press", "ButtonStartGame"), s.DumpStep(7, "red-joined")},
                          11, masterArg);
  // Blue watches: a dump every second and a refresh every six (the refresh timer is 5 s).
  std::vector<json> blueSteps;
  for (int t = 2; t <= 40; ++t) blueSteps.push_back(s.DumpStep(t, "blue-" + std::to_string(t)));
  for (int t = 7; t <= 40; t += 6) blueSteps.push_back(Step(t, "press", "ButtonRefresh"));
  pid_t blue = s.StartMenu("blue", blueSteps, 41, masterArg);

  // The entry as the list labels it: the name, the real player limit, the version.
  ASSERT_TRUE(WaitFor([&] { return Lobby(s.Dump("red-list")).is_object(); }, 20, master));
  json redList = Lobby(s.Dump("red-list"));
  ASSERT_EQ(Entries(redList), std::vector<std::string>{"Harbour 0/50 1.0"}) << redList;
  EXPECT_TRUE(redList["entries"][0]["selectable"].get<bool>());
  EXPECT_EQ(redList["source"], "fresh");
  ASSERT_TRUE(WaitFor([&] { return Lobby(s.Dump("red-chosen")).is_object(); }, 20, master));
  json chosen = Lobby(s.Dump("red-chosen"));
  EXPECT_EQ(chosen["chosen"], "Harbour");
  EXPECT_TRUE(chosen["startShown"].get<bool>());
  EXPECT_TRUE(chosen["entries"][0]["selected"].get<bool>());

  // Pressing start joined that server.
  ASSERT_TRUE(WaitFor([&] { return s.Dump("red-joined").is_object(); }, 20, master));
  json joined = s.Dump("red-joined");
  EXPECT_EQ(joined["scene"], "Map") << s.Log(red);
  EXPECT_TRUE(PlayerIn(joined, "Red").is_object()) << joined["players"];

  // The server's count reaches the master: the second menu sees it after a refresh.
  int seen = 0;
  auto blueShows = [&](const std::vector<std::string>& want) {
    for (int t = 40; t >= 2; --t) {
      json l = Lobby(s.Dump("blue-" + std::to_string(t)));
      if (!l.is_object()) continue;
      seen = std::max(seen, t);
      return Entries(l) == want;
    }
    return false;
  };
  ASSERT_TRUE(WaitFor([&] { return blueShows({"Harbour 1/50 1.0"}); }, 25, master)) << master.Output();

  // The server stops cleanly: after the next refresh the list is empty.
  int before = seen;
  s.Signal(server, SIGTERM);
  ASSERT_TRUE(s.Wait(server, 15));
  EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);
  ASSERT_TRUE(WaitFor([&] { return blueShows({}) && seen > before; }, 25, master)) << master.Output();
  EXPECT_NE(s.Log(server).find("Unregistered from the master server"), std::string::npos) << s.Log(server);

  // Red's copy of the list is less than an hour old: a start on its saved keys shows it without
  // a connection to the master.
  s.Kill(blue);
  ASSERT_TRUE(s.Wait(red, 30));
  master.Read();
  int connections = master.Count("Клиент подключился!");
  pid_t again = s.StartMenu("again", {s.DumpStep(3, "again-list")}, 4, masterArg, "red");
  ASSERT_TRUE(s.Wait(again, 30));
  json cached = Lobby(s.Dump("again-list"));
  ASSERT_TRUE(cached.is_object()) << s.Log(again);
  EXPECT_EQ(cached["source"], "cache");
  EXPECT_EQ(cached["connectAttempts"], 0);
  EXPECT_EQ(Entries(cached), std::vector<std::string>{"Harbour 0/50 1.0"});
  master.Read();
  EXPECT_EQ(master.Count("Клиент подключился!"), connections) << "the cached start made no connection";
}

}  // namespace
}  // namespace itest
