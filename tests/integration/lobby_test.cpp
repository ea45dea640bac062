// The lobby end to end on 127.0.0.1: the real master-server program, a real dedicated server that
// registers itself, and real headless menus that list it, join it and see its count.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

#include "game_session.h"
#include "tests/game/lobby/bad_master.h"
#include "tests/game/lobby/master_server_process.h"
#include "tests/support/free_udp_port.h"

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

// Polls `done` until it holds or `seconds` pass, running `pump` (whatever the test serves) between.
bool WaitUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& pump) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool WaitFor(const std::function<bool()>& done, double seconds, game::test::MasterServerProcess& master) {
  return WaitUntil(done, seconds, [&] { master.Read(); });
}

// The local time `ahead` seconds from now as --clock takes it.
std::string ClockAhead(long ahead) {
  std::time_t t = std::time(nullptr) + ahead;
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("--clock \"") + text + "\"";
}

// Steps that dump `label`-N every second from 2 to `last`.
std::vector<json> DumpEverySecond(const GameSession& s, const std::string& label, int last) {
  std::vector<json> steps;
  for (int t = 2; t <= last; ++t) steps.push_back(s.DumpStep(t, label + "-" + std::to_string(t)));
  return steps;
}

// The lobby section of the latest of those dumps written so far (null before the first).
json LatestLobby(const GameSession& s, const std::string& label, int last) {
  for (int t = last; t >= 2; --t) {
    json l = Lobby(s.Dump(label + "-" + std::to_string(t)));
    if (l.is_object()) return l;
  }
  return nullptr;
}

json With(json keys, const json& more) {
  keys.update(more);
  return keys;
}

int64_t SavedStamp(const json& dump) {
  const json& prefs = dump["prefs"];
  if (!prefs.is_object() || !prefs.contains("lastTimeStamp")) return -1;
  return std::stoll(prefs["lastTimeStamp"].get<std::string>());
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

TEST(Lobby, AStartAfterTheHourFetchesAndWithTheMasterDownTheSavedListShowsWhileTheMenuRetries) {
  const std::string masterPort = std::to_string(testsupport::FreeUdpPort());
  const std::vector<std::string> masterArgs = {MASTER_SERVER_BIN, "--port", masterPort, "--bind", "127.0.0.1"};
  auto master = std::make_unique<game::test::MasterServerProcess>();
  ASSERT_TRUE(master->Start(masterArgs));
  ASSERT_TRUE(WaitFor([&] { return master->Port() != 0; }, 10, *master)) << master->Output();
  const std::string masterArg = "--master 127.0.0.1:" + masterPort;

  GameSession s;
  pid_t server = s.StartServer(120, {}, "--auto-register --server-name Harbour " + masterArg);
  ASSERT_TRUE(WaitFor([&] { return master->Count("Регистрацыя нового хоста!") > 0; }, 20, *master))
      << master->Output();

  // The first start has nothing saved: it fetches and saves the list with the time of the fetch.
  std::time_t before = std::time(nullptr);
  pid_t first = s.StartMenu("first", {s.DumpStep(3, "first")}, 3.5, masterArg, "player");
  ASSERT_TRUE(s.Wait(first, 30));
  json d = s.Dump("first");
  ASSERT_TRUE(Lobby(d).is_object()) << s.Log(first);
  EXPECT_EQ(Lobby(d)["source"], "fresh");
  EXPECT_EQ(Entries(Lobby(d)), std::vector<std::string>{"Harbour 0/50 1.0"});
  EXPECT_GE(SavedStamp(d), before);
  EXPECT_LE(SavedStamp(d), std::time(nullptr));

  // Two hours later by the menu's clock the saved copy is too old: the next start connects and fetches.
  master->Read();
  int connections = master->Count("Клиент подключился!");
  pid_t later = s.StartMenu("later", {s.DumpStep(3, "later")}, 3.5, masterArg + " " + ClockAhead(7200), "player");
  ASSERT_TRUE(s.Wait(later, 30));
  d = s.Dump("later");
  ASSERT_TRUE(Lobby(d).is_object()) << s.Log(later);
  EXPECT_EQ(Lobby(d)["source"], "fresh");
  EXPECT_EQ(Lobby(d)["connectAttempts"], 1);
  EXPECT_EQ(Entries(Lobby(d)), std::vector<std::string>{"Harbour 0/50 1.0"});
  EXPECT_GE(SavedStamp(d), before + 7200) << "the fetch is stamped with the menu's clock";
  ASSERT_TRUE(WaitFor([&] { return master->Count("Клиент подключился!") > connections; }, 10, *master));

  // The server leaves, then the master goes down.
  s.Signal(server, SIGTERM);
  ASSERT_TRUE(s.Wait(server, 15));
  ASSERT_TRUE(master->Signal(SIGTERM));
  ASSERT_EQ(master->WaitExit(15000), 0) << master->Output();

  // Two more hours on, with the master down: the saved list shows and the menu tries again on its
  // timer (a second connection attempt in its dump).
  const int last = 75;
  pid_t down = s.StartMenu("down", DumpEverySecond(s, "down", last), last, masterArg + " " + ClockAhead(4 * 3600),
                           "player");
  auto none = [] {};
  ASSERT_TRUE(WaitUntil(
      [&] {
        json l = LatestLobby(s, "down", last);
        return l.is_object() && l["source"] == "cache" && !Entries(l).empty();
      },
      40, none))
      << s.Log(down);
  json shown = LatestLobby(s, "down", last);
  EXPECT_EQ(Entries(shown), std::vector<std::string>{"Harbour 0/50 1.0"});
  EXPECT_FALSE(shown["connected"].get<bool>());
  ASSERT_TRUE(WaitUntil([&] { return LatestLobby(s, "down", last)["connectAttempts"].get<int>() >= 2; }, 40, none))
      << s.Log(down);
  EXPECT_EQ(LatestLobby(s, "down", last)["source"], "cache");

  // The master comes back on its port: a later attempt connects and fetches the list, empty now.
  master = std::make_unique<game::test::MasterServerProcess>();
  ASSERT_TRUE(master->Start(masterArgs));
  ASSERT_TRUE(WaitUntil(
      [&] {
        json l = LatestLobby(s, "down", last);
        return l["source"] == "fresh" && l["connected"].get<bool>();
      },
      50, [&] { master->Read(); }))
      << s.Log(down) << master->Output();
  EXPECT_EQ(Entries(LatestLobby(s, "down", last)), std::vector<std::string>{});
  EXPECT_GE(master->Count("Клиент подключился!"), 1);
}

TEST(Lobby, AFullHostCannotBeChosenAndANewerBuildShowsTheUpdateNoticeOnce) {
  game::test::MasterServerProcess master;
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"}));
  ASSERT_TRUE(WaitFor([&] { return master.Port() != 0; }, 10, master)) << master.Output();
  const std::string masterArg = "--master 127.0.0.1:" + std::to_string(master.Port());

  // Two dedicated servers: a newer build, then a one-seat server whose seat a guest takes.
  GameSession newer, tiny;
  newer.StartServer(90, {}, "--auto-register --server-name Newer --build-version 1.10 " + masterArg);
  ASSERT_TRUE(WaitFor([&] { return master.Count("Регистрацыя нового хоста!") == 1; }, 20, master)) << master.Output();
  tiny.StartServer(90, {}, "--auto-register --server-name Tiny --max-players 1 " + masterArg);
  ASSERT_TRUE(WaitFor([&] { return master.Count("Регистрацыя нового хоста!") == 2; }, 20, master)) << master.Output();
  tiny.StartClient("Guest", {}, 60);
  const std::string full = "Tiny IP: 127.0.0.1 Port: " + std::to_string(tiny.port()) + " Pl: 1/1";
  ASSERT_TRUE(WaitFor([&] { return master.Count(full) > 0; }, 30, master)) << master.Output();

  // A menu of build 1.9 lists both, tries to pick the full one, and refreshes twice.
  pid_t menu = newer.StartMenu("picker",
                               {newer.DumpStep(3, "listed"), Step(3.2, "press", "ButtonSelectServer_1"),
                                newer.DumpStep(3.5, "pressed-full"), Step(7, "press", "ButtonRefresh"),
                                newer.DumpStep(9, "refreshed"), Step(13, "press", "ButtonRefresh"),
                                newer.DumpStep(15, "refreshed-again")},
                               15.5, masterArg + " --build-version 1.9");
  ASSERT_TRUE(newer.Wait(menu, 40));
  json listed = Lobby(newer.Dump("listed"));
  ASSERT_TRUE(listed.is_object()) << newer.Log(menu);
  ASSERT_EQ(Entries(listed), (std::vector<std::string>{"Newer 0/50 1.10", "Tiny 1/1 1.0"})) << listed;
  EXPECT_TRUE(listed["entries"][0]["selectable"].get<bool>());
  EXPECT_FALSE(listed["entries"][1]["selectable"].get<bool>());

  json pressed = Lobby(newer.Dump("pressed-full"));
  ASSERT_TRUE(pressed.is_object());
  EXPECT_FALSE(pressed["entries"][1]["selected"].get<bool>());
  EXPECT_EQ(pressed["chosen"], listed["chosen"]) << "a full host is not handed on";
  EXPECT_FALSE(pressed["startShown"].get<bool>());

  // The notice names the newer build once, however often the list comes again.
  const json& notice = listed["updateNotice"];
  EXPECT_TRUE(notice["shown"].get<bool>());
  std::string text = notice["text"];
  EXPECT_NE(text.find(" 1.10 (1.9)"), std::string::npos) << text;
  EXPECT_EQ(text.find("1.10"), text.rfind("1.10")) << text;
  for (const char* name : {"refreshed", "refreshed-again"}) {
    SCOPED_TRACE(name);
    json l = Lobby(newer.Dump(name));
    ASSERT_TRUE(l.is_object());
    EXPECT_GT(l["TimerRefresh"].get<float>(), 0.0f) << "the refresh brought a list";
    EXPECT_EQ(Entries(l), Entries(listed));
    EXPECT_TRUE(l["updateNotice"]["shown"].get<bool>());
    EXPECT_EQ(l["updateNotice"]["text"], text);
  }
}

TEST(Lobby, BadRepliesAreDroppedMarkupIsCleanedAndDamagedSavedKeysGiveAFreshFetch) {
  const std::vector<game::test::BadHostList> replies = game::test::MalformedHostLists();

  // A real master with a server whose name carries markup and control characters.
  game::test::MasterServerProcess master;
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"}));
  ASSERT_TRUE(WaitFor([&] { return master.Port() != 0; }, 10, master)) << master.Output();
  const std::string masterArg = "--master 127.0.0.1:" + std::to_string(master.Port());
  GameSession s;
  s.Configure({{"server", {{"name", "<color=red>Free\x01money</color>\n<size=80>"}}}});
  s.StartServer(60, {}, "--auto-register " + masterArg);
  ASSERT_TRUE(WaitFor([&] { return master.Count("Регистрацыя нового хоста!") > 0; }, 20, master)) << master.Output();

  // Saved copies that are damaged, each less than an hour old by its stamp.
  const std::string stamp = std::to_string(std::time(nullptr));
  const json whole = {{"hostName_0", "Old"},   {"hostIPadres_0", "127.0.0.1"}, {"hostPort_0", 7000},
                      {"playerLimit_0", 50},   {"currentPlayer_0", 0},         {"buildVersion_0", "1.0"}};
  struct Damaged {
    const char* label;
    json keys;
  } damaged[] = {
      {"count-beyond-keys", {{"countListSaveHost", 2}, {"hostName_0", "Ghost"}, {"lastTimeStamp", stamp}}},
      {"negative-count", {{"countListSaveHost", -5}, {"lastTimeStamp", stamp}}},
      {"count-as-text", {{"countListSaveHost", "many"}, {"lastTimeStamp", stamp}}},
      {"stamp-not-a-number", With(whole, {{"countListSaveHost", 1}, {"lastTimeStamp", "yesterday"}})},
      {"port-out-of-range", With(whole, {{"countListSaveHost", 1}, {"hostPort_0", 70000}, {"lastTimeStamp", stamp}})},
  };
  std::vector<std::pair<std::string, pid_t>> menus;
  for (const Damaged& c : damaged) {
    menus.emplace_back(c.label, s.StartMenu(c.label, {Step(0, "prefs", c.keys), s.DumpStep(4, c.label)}, 4.5,
                                            masterArg));
  }
  std::vector<std::unique_ptr<game::test::BadMaster>> bad;
  for (const game::test::BadHostList& r : replies) {
    bad.push_back(std::make_unique<game::test::BadMaster>(r.bytes));
    ASSERT_TRUE(bad.back()->listening());
    menus.emplace_back(r.what, s.StartMenu(r.what, {s.DumpStep(4, r.what)}, 4.5,
                                            "--master 127.0.0.1:" + std::to_string(bad.back()->Port())));
  }
  auto menusEnded = [&] {
    for (auto& [label, pid] : menus) {
      if (!s.Wait(pid, 0)) return false;
    }
    return true;
  };
  ASSERT_TRUE(WaitUntil(menusEnded, 60, [&] {
    master.Read();
    for (auto& b : bad) b->Update();
  }));

  for (const Damaged& c : damaged) {
    SCOPED_TRACE(c.label);
    json l = Lobby(s.Dump(c.label));
    ASSERT_TRUE(l.is_object());
    EXPECT_EQ(l["source"], "fresh");
    EXPECT_EQ(l["connectAttempts"], 1);
    EXPECT_EQ(Entries(l), std::vector<std::string>{"Freemoney 0/50 1.0"});
  }
  for (auto& [label, pid] : menus) {
    SCOPED_TRACE(label);
    EXPECT_EQ(s.ExitCode(pid), 0) << s.Log(pid);
  }
  for (const game::test::BadHostList& r : replies) {
    SCOPED_TRACE(r.what);
    json l = Lobby(s.Dump(r.what));
    ASSERT_TRUE(l.is_object());
    EXPECT_TRUE(l["connected"].get<bool>());
    EXPECT_TRUE(l["hostsReceived"].is_null());
    EXPECT_EQ(Entries(l), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace itest
