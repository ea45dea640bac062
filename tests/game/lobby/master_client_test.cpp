// The master client in the real "Menu" scene against the real master-server program over UDP on
// 127.0.0.1: fetching, the saved cache and its age, the reconnection timer, the update notice,
// bad replies from a master that misbehaves, and a dedicated server's own registration.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/net_server.h"
#include "engine/net/net_writer.h"
#include "game/foundation/build_version.h"
#include "game/lobby/lobby_config.h"
#include "game/lobby/lobby_dump.h"
#include "game/lobby/network_master_client.h"
#include "tests/game/lobby/bad_master.h"
#include "tests/game/lobby/lobby_test_client.h"
#include "tests/game/lobby/master_server_process.h"
#include "tests/game/ui/interface_fixture.h"
#include "tests/support/free_udp_port.h"

namespace game::test {
namespace {

using M = MasterMsgTypes;
using nlohmann::json;

// The menu's clock and the stamps of the saved caches are both taken from this value, so the age
// of a cache in a test is exact however long the test itself runs.
constexpr std::time_t kNow = 1'800'000'000;  // a fixed wall clock: 2027-01-15

// The network manager as the master client sees it.
class StandInMenager : public engine::Component, public ServerListTarget {
 public:
  // The role and the listening state are separate flags: the dedicated-server test turns `hosting`
  // on only later, to see that registration waits for it.
  bool server = false, hosting = false;
  // `port` serves two ends: a choice in the menu writes it, and HostPort() hands it out as the
  // server's own. It starts at 0, so a test can tell that nothing was chosen yet.
  int port = 0, players = 0, limit = 50;
  std::string address;
  void ChooseServer(const std::string& a, int p, const std::string&) override {
    address = a;
    port = p;
  }
  bool IsDedicatedServer() const override { return server; }
  bool IsHosting() const override { return hosting; }
  int HostPort() const override { return port; }
  int CurrentPlayers() const override { return players; }
  int PlayerLimit() const override { return limit; }
};

// One menu: its world, saved keys, clock and master address.
struct Menu {
  // Settings go into the world before Load, so the client that comes with the scene finds them in
  // place. The clock callback holds `this`, so a Menu must stay at one address: don't copy or move
  // it.
  explicit Menu(uint16_t masterPort, std::time_t now = kNow) {
    LobbySettings& s = LobbySettings::Of(t.world);
    s.masterAddress = "127.0.0.1";
    s.masterPort = masterPort;
    s.wallClock = [this] { return clock; };
    clock = now;
    menager = t.world.CreateObject("NetMenager")->AddComponent<StandInMenager>();
    // The manager is made before the menu scene is loaded and has to outlive that load, because
    // the scene's client talks to it.
    t.world.DontDestroyOnLoad(menager->gameObject());
  }
  void Load() { t.LoadMenu(); }
  NetworkMasterClient* Client() { return t.world.FindObjectOfType<NetworkMasterClient>(true); }
  json Dump() { return LobbyDump(t.world); }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    json d = Dump();
    for (const json& e : d["entries"]) out.push_back(e["text"]);
    return out;
  }
  // Two kinds of time run here. The step advances the world, and with it the client's timers; the
  // sleep gives the other end of the UDP connection real time to answer.
  void Frame() {
    t.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  InterfaceWorld t;
  std::time_t clock = kNow;
  StandInMenager* menager = nullptr;
};

// Each test gets its own master process and its own registered hosts. Members are destroyed in
// reverse order, so the host connections close before the master is killed; keep `master` declared
// first.
class MasterClient : public ::testing::Test {
 protected:
  void StartMaster() {
    // Port 0 lets the system pick a free port, so tests can run side by side. The real number is
    // known only once the program has printed its status. The ASSERT macros need a function
    // returning void, hence the assignment to a member.
    ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1"}));
    ASSERT_TRUE(Pump([&] { return master.Port() != 0; })) << master.Output();
    port = static_cast<uint16_t>(master.Port());
  }
  // A host registered over its own connection, which stays open for the test.
  void Host(const std::string& name, int hostPort, int current, int limit, const std::string& version) {
    hosts.push_back(std::make_unique<LobbyTestClient>());
    LobbyTestClient& c = *hosts.back();
    ASSERT_TRUE(c.Connect(port));
    ASSERT_TRUE(Pump([&] { return c.IsConnected(); }));
    c.Register(M::Room{name, "127.0.0.1", hostPort, limit, current, version});
    // The list request serves as a barrier: it is sent after the registration on the same
    // connection, so its answer tells that the master has got past the registration. Comparing
    // with `before` keeps an earlier list from counting as that answer.
    int before = c.listsReceived;
    c.RequestList();
    ASSERT_TRUE(Pump([&] { return c.listsReceived > before; }));
  }
  // Updates the parties that have to keep talking while a test waits. Without a `menu` the world
  // stands still, so its timers don't run during the wait.
  bool Pump(const std::function<bool()>& done, Menu* menu = nullptr, int timeoutMs = 8000) {
    return PumpUntil(
        [&] {
          master.Read();
          for (auto& h : hosts) h->Update();
          if (menu) menu->Frame();
        },
        done, timeoutMs);
  }
  // Counts a line of the log gathered since the master started, hosts' own connections included.
  // Only the difference from an earlier call says anything about a menu.
  int MasterConnections() {
    master.Read();
    return master.Count("Клиент подключился!");
  }

  MasterServerProcess master;
  uint16_t port = 0;
  std::vector<std::unique_ptr<LobbyTestClient>> hosts;
};

// Saves through the client's own function, so the tests start from the key format that the client
// itself writes.
void SaveCache(PlayerPrefs& prefs, const std::vector<M::Room>& rooms, std::time_t fetched) {
  NetworkMasterClient::SaveCachedHosts(prefs, rooms, fetched);
}

TEST_F(MasterClient, FirstRunFetchesShowsAsLabelledAndCaches) {
  StartMaster();
  Host("Downtown", 7001, 12, 50, "1.0");
  Host("Full", 7002, 3, 3, "1.0");
  Menu m(port);
  m.Load();
  ASSERT_TRUE(Pump([&] { return m.Dump()["entries"].size() == 2; }, &m)) << m.Dump();
  EXPECT_EQ(m.Texts(), (std::vector<std::string>{"Downtown 12/50 1.0", "Full 3/3 1.0"}));
  json d = m.Dump();
  EXPECT_EQ(d["source"], "fresh");
  EXPECT_TRUE(d["connected"].get<bool>());
  EXPECT_TRUE(d["entries"][0]["selectable"].get<bool>());
  // Host 1 is listed but can't be chosen, since its 3 players fill its limit of 3; host 0 has 12
  // of 50.
  EXPECT_FALSE(d["entries"][1]["selectable"].get<bool>());
  PlayerPrefs& prefs = PlayerPrefs::Of(m.t.world);
  EXPECT_EQ(prefs.GetInt(KeyCountListSaveHost), 2);
  EXPECT_EQ(prefs.GetString(KeyHostName(1)), "Full");
  EXPECT_EQ(prefs.GetInt(KeyHostPort(0)), 7001);
  EXPECT_EQ(prefs.GetString(KeyLastTimeStamp), std::to_string(kNow));
  // The saved hour is in local time, which depends on the machine, so the expected value is worked
  // out from the same instant instead of being written as a number.
  std::tm local{};
  std::time_t now = kNow;
  localtime_r(&now, &local);
  EXPECT_EQ(prefs.GetInt(KeyLastTime), TwelveHourClock(local));

  // A tap on the full host hides the start button; the other one is chosen.
  ASSERT_TRUE(m.t.events().Press("ButtonSelectServer_1"));
  EXPECT_FALSE(m.Dump()["startShown"].get<bool>());
  // Still the starting value, so the tap on the full host never reached ChooseServer.
  EXPECT_EQ(m.menager->port, 0);
  ASSERT_TRUE(m.t.events().Press("ButtonSelectServer_0"));
  EXPECT_EQ(m.menager->port, 7001);
  EXPECT_EQ(m.menager->address, "127.0.0.1");
  EXPECT_TRUE(m.Dump()["startShown"].get<bool>());
  EXPECT_EQ(m.Dump()["chosen"], "Downtown");
}

// A cache of 1800 s is used and one of 3601 s is not. A stamp ahead of the clock counts as stale
// too, otherwise a clock set back would keep an old list alive.
TEST_F(MasterClient, CacheDecidesByItsAgeNotByTheClockHour) {
  StartMaster();
  Host("Live", 7001, 1, 50, "1.0");
  const std::vector<M::Room> cached = {{"Cached", "127.0.0.1", 7100, 50, 4, "1.0"}};
  struct Case {
    const char* what;
    std::time_t fetched;
    bool fresh;
  } cases[] = {
      {"half an hour ago", kNow - 1800, true},
      {"an hour and a second ago", kNow - 3601, false},
      // The same "hh" twelve hours and a day later: the hour alone would call these fresh.
      {"twelve hours ago", kNow - 12 * 3600, false},
      {"a day ago", kNow - 24 * 3600, false},
      {"in the future", kNow + 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the menu exists, since the master's log also holds the connections of the host
    // and of earlier cases.
    int before = MasterConnections();
    Menu m(port);
    // The keys must be saved before Load, because the client decides between cache and fetch when
    // the scene starts.
    SaveCache(PlayerPrefs::Of(m.t.world), cached, c.fetched);
    m.Load();
    if (c.fresh) {
      ASSERT_TRUE(Pump([&] { return m.Dump()["entries"].size() == 1; }, &m));
      EXPECT_EQ(m.Texts(), std::vector<std::string>{"Cached 4/50 1.0"});
      EXPECT_EQ(m.Dump()["source"], "cache");
      // Long enough for a connection to have shown up in the master's log.
      PumpFor([&] { m.Frame(); master.Read(); }, 600);
      EXPECT_EQ(MasterConnections(), before);
      EXPECT_EQ(m.Client()->connectAttempts(), 0);
    } else {
      ASSERT_TRUE(Pump([&] { return m.Dump()["source"] == "fresh" && m.Dump()["entries"].size() == 1; }, &m))
          << m.Dump();
      EXPECT_EQ(m.Texts(), std::vector<std::string>{"Live 1/50 1.0"});
      // The log line travels through the pipe and may be read later than the list arrives over
      // UDP, so this waits for it instead of checking once.
      ASSERT_TRUE(Pump([&] { return MasterConnections() > before; }));
    }
  }
}

TEST_F(MasterClient, MissingOrMalformedCacheKeysGiveAnEmptyListAndAFreshFetch) {
  StartMaster();
  Host("Live", 7001, 0, 50, "1.0");
  struct Case {
    const char* what;
    std::function<void(PlayerPrefs&)> damage;
  } cases[] = {
      {"no time stamp", [](PlayerPrefs& p) { p.SetString(KeyLastTimeStamp, ""); }},
      {"a stamp that is not a number", [](PlayerPrefs& p) { p.SetString(KeyLastTimeStamp, "12:30"); }},
      {"a count beyond the entries", [](PlayerPrefs& p) { p.SetInt(KeyCountListSaveHost, 3); }},
      {"a negative count", [](PlayerPrefs& p) { p.SetInt(KeyCountListSaveHost, -1); }},
      {"an absurd count", [](PlayerPrefs& p) { p.SetInt(KeyCountListSaveHost, 2'000'000'000); }},
      {"a port stored as text", [](PlayerPrefs& p) { p.SetString(KeyHostPort(0), "7100"); }},
      {"a port out of range", [](PlayerPrefs& p) { p.SetInt(KeyHostPort(1), 70000); }},
      {"a missing address", [](PlayerPrefs& p) { p.SetString(KeyHostIPadres(0), ""); }},
      {"a negative player count", [](PlayerPrefs& p) { p.SetInt(KeyCurrentPlayer(1), -5); }},
  };
  // Two entries, so that damage can hit either one: a bad port at index 1 must also keep the sound
  // entry 0 off the screen. A count of 3 is just one more than is stored.
  const std::vector<M::Room> cached = {{"A", "127.0.0.1", 7100, 50, 4, "1.0"}, {"B", "127.0.0.1", 7101, 50, 0, "1.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu m(port);
    PlayerPrefs& prefs = PlayerPrefs::Of(m.t.world);
    // One minute old, so an undamaged copy would be used without a fetch. Whatever makes the
    // client ask the master below is therefore the damage.
    SaveCache(prefs, cached, kNow - 60);
    c.damage(prefs);
    m.Load();
    // Nothing of the damaged copy is shown while the fetch runs, then the master's list.
    m.t.StepSeconds(1.5f);
    // Holds for an empty list and for a list that has already arrived; a cached "A" or "B" would
    // fail it.
    for (const std::string& text : m.Texts()) EXPECT_EQ(text, "Live 0/50 1.0");
    ASSERT_TRUE(Pump([&] { return m.Dump()["source"] == "fresh" && m.Dump()["entries"].size() == 1; }, &m))
        << m.Dump();
  }
}

TEST_F(MasterClient, WithTheMasterDownTheCacheShowsAndTheClientRetriesOnItsTimer) {
  // A port with no listener, so the attempt has to run out by itself.
  uint16_t nobody = static_cast<uint16_t>(testsupport::FreeUdpPort());
  Menu m(nobody);
  // Two hours old, thus too old to be used at once: the client tries the master first and falls
  // back on this copy only after the failure.
  SaveCache(PlayerPrefs::Of(m.t.world), {{"Cached", "127.0.0.1", 7100, 50, 4, "1.0"}}, kNow - 7200);
  m.Load();
  EXPECT_EQ(m.Client()->connectAttempts(), 1);
  // The attempt fails (ten tries of 500 ms), the saved list shows, and 10 s later a new attempt.
  ASSERT_TRUE(PumpUntil([&] { m.Frame(); }, [&] { return m.Dump()["entries"].size() == 1; }, 15000)) << m.Dump();
  EXPECT_EQ(m.Dump()["source"], "cache");
  EXPECT_EQ(m.Texts(), std::vector<std::string>{"Cached 4/50 1.0"});
  // The timer starts near 10 s when the attempt fails; the bound leaves up to 2 s for the frames
  // that pass before this check.
  EXPECT_GT(m.Dump()["TimeReconect"].get<float>(), 8.0f);
  // Just over the full 10 s, so the timer runs out wherever it stood.
  m.t.StepSeconds(10.1f);
  EXPECT_EQ(m.Client()->connectAttempts(), 2);
}

// Versions compare part by part as numbers: 1.10 is newer than 1.9, though as text it would sort
// before it. The host without a version and the one with 1.4 must not affect the notice.
TEST_F(MasterClient, ANewerBuildShowsTheUpdateNoticeOnceAndAnOlderOneNone) {
  StartMaster();
  Host("Unversioned", 7001, 0, 50, "");
  Host("New", 7002, 0, 50, "1.10");
  Host("Old", 7003, 0, 50, "1.4");
  Menu m(port);
  BuildVersion::Of(m.t.world).version = "1.9";
  m.Load();
  ASSERT_TRUE(Pump([&] { return m.Dump()["entries"].size() == 3; }, &m));
  std::string notice = m.Dump()["updateNotice"]["text"];
  EXPECT_TRUE(m.Dump()["updateNotice"]["shown"].get<bool>());
  // The notice names the newest version first and the running one in brackets.
  EXPECT_NE(notice.find(" 1.10 (1.9)"), std::string::npos) << notice;
  // A refresh after the timer shows the same list again: the notice keeps one copy.
  m.t.StepSeconds(6);
  ASSERT_TRUE(m.t.events().Press("ButtonRefresh"));
  // The refresh timer is set again when a list comes, so a value above 4 after the 6 s wait shows
  // that the second list has arrived.
  ASSERT_TRUE(Pump([&] { return m.Client()->TimerRefresh > 4; }, &m));
  m.t.StepSeconds(1.5f);
  EXPECT_EQ(m.Dump()["updateNotice"]["text"], notice);

  // An application newer than every host is told nothing.
  Menu newer(port);
  // The newest host has 1.10, so with 2.0 there is nothing to announce.
  BuildVersion::Of(newer.t.world).version = "2.0";
  newer.Load();
  ASSERT_TRUE(Pump([&] { return newer.Dump()["entries"].size() == 3; }, &newer));
  EXPECT_FALSE(newer.Dump()["updateNotice"]["shown"].get<bool>());
}

TEST_F(MasterClient, RefreshIsRefusedWhileItsTimerRuns) {
  StartMaster();
  Host("One", 7001, 0, 50, "1.0");
  Menu m(port);
  m.Load();
  ASSERT_TRUE(Pump([&] { return m.Dump()["entries"].size() == 1; }, &m));
  // Host waits without passing the menu, so the world's time doesn't move while "Two" registers,
  // and the press below still falls inside the 5 s.
  Host("Two", 7002, 0, 50, "1.0");
  // The press itself succeeds, as the button is there; it is the client's timer that turns the
  // request down. Hence the check on the number of entries below.
  ASSERT_TRUE(m.t.events().Press("ButtonRefresh"));  // within the 5 s after the list came
  PumpFor([&] { m.Frame(); }, 300);
  m.t.StepSeconds(1.5f);
  EXPECT_EQ(m.Dump()["entries"].size(), 1u);
  // With the 1.5 s above this makes 5.5 s, besides the pumped frames, so the 5 s timer has run out
  // and the next press is accepted.
  m.t.StepSeconds(4);
  ASSERT_TRUE(m.t.events().Press("ButtonRefresh"));
  ASSERT_TRUE(Pump([&] { return m.Dump()["entries"].size() == 2; }, &m));
}

// Signs, leading spaces and trailing letters are refused, although the C library's number parsers
// would take them or stop at them. The twenty nines don't fit into 64 bits and must fail instead
// of wrapping.
TEST(MasterClientCache, TheSavedStampIsPlainDecimalDigits) {
  struct StampCase {
    const char* text;
    bool ok;
    int64_t value;
  };
  const StampCase cases[] = {
      {"1800000000", true, 1800000000}, {"0", true, 0},     {"-0", false, 0},  {"-5", false, 0},
      {"+5", false, 0},                 {"", false, 0},     {"12a", false, 0}, {" 1", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const StampCase& c : cases) {
    int64_t out = -1;
    EXPECT_EQ(ParseStamp(c.text, &out), c.ok) << c.text;
    // The output is checked only on success; what it holds after a failure is left open.
    if (c.ok) {
      EXPECT_EQ(out, c.value) << c.text;
    }
  }
}

TEST(MasterClientReplies, BadHostListsAreDroppedOrShownCleaned) {
  struct Case {
    std::string what;
    std::vector<uint8_t> reply;
    std::vector<std::string> shown;
  };
  // In the second case the tags, the control byte and the line break go, which leaves "Freemoney";
  // the address loses its tab and the version its tags. The entry is still shown because what
  // remains is usable.
  std::vector<Case> cases = {
      {"empty body", {}, {}},
      {"markup and control characters",
       HostListBytes({{"<color=red>Free\x01money</color>\n<size=80>", "127.0.0.1\t", 7003, 50, 0, "<b>1.0</b>"}}),
       {"Freemoney 0/50 1.0"}},
  };
  // A damaged list is dropped whole: its first host is intact in these replies, yet nothing may be
  // shown.
  for (BadHostList& bad : MalformedHostLists()) cases.push_back({bad.what, std::move(bad.bytes), {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This master lives in the test's own process and answers only inside Update, so the frames
    // below have to run it as well as the menu.
    BadMaster bad(c.reply);
    ASSERT_TRUE(bad.listening());
    Menu m(bad.Port());
    m.Load();
    ASSERT_TRUE(PumpUntil([&] { bad.Update(); m.Frame(); }, [&] { return m.Client()->isConnected(); }));
    // A dropped reply leaves no event to wait for, so the test gives it a fixed time to arrive and
    // then steps the world on before it looks.
    PumpFor([&] { bad.Update(); m.Frame(); }, 300);
    m.t.StepSeconds(1.5f);
    EXPECT_EQ(m.Texts(), c.shown);
    if (!c.shown.empty()) {
      EXPECT_EQ(m.Dump()["entries"][0]["address"], "127.0.0.1");
    }
  }
}

TEST_F(MasterClient, ADedicatedServerRegistersWithItsRealLimitReportsItsCountAndUnregisters) {
  StartMaster();
  LobbyTestClient& viewer = *hosts.emplace_back(std::make_unique<LobbyTestClient>());
  ASSERT_TRUE(viewer.Connect(port));
  ASSERT_TRUE(Pump([&] { return viewer.IsConnected(); }));
  // Asks for a new list and waits for it, so a list from before the question is never returned. It
  // uses EXPECT because ASSERT can't be used in a function that returns a value.
  auto listed = [&]() -> std::vector<M::Room> {
    int before = viewer.listsReceived;
    viewer.RequestList();
    EXPECT_TRUE(Pump([&] { return viewer.listsReceived > before; }));
    return viewer.lastList.value_or(std::vector<M::Room>{});
  };

  // Held by pointer so the test can destroy the whole world midway, which stands for the server
  // shutting down.
  auto m = std::make_unique<Menu>(port);
  LobbySettings::Of(m->t.world).automaticRegistration = true;
  LobbySettings::Of(m->t.world).serverName = "Dedicated";
  BuildVersion::Of(m->t.world).version = "1.3";
  m->menager->server = true;
  m->menager->port = 7450;
  m->Load();
  // Not listening yet: nothing is registered.
  PumpFor([&] { m->Frame(); master.Read(); }, 500);
  EXPECT_TRUE(listed().empty());
  m->menager->hosting = true;
  ASSERT_TRUE(Pump([&] { return m->Client()->registered; }, m.get()));
  std::vector<M::Room> rooms;
  // Each check sends its own request and pumps inside the outer pump. The inner one leaves the
  // menu still; the outer one steps it between checks.
  ASSERT_TRUE(Pump([&] { rooms = listed(); return rooms.size() == 1; }, m.get()));
  EXPECT_EQ(rooms[0], (M::Room{"Dedicated", "127.0.0.1", 7450, 50, 0, "1.3"}));
  EXPECT_EQ(m->Dump()["myAddress"], "127.0.0.1");
  EXPECT_TRUE(m->Dump()["entries"].empty());  // a registering instance shows no list

  m->menager->players = 1;
  ASSERT_TRUE(Pump([&] { rooms = listed(); return rooms.size() == 1 && rooms[0].currentPlayer == 1; }, m.get()));

  m.reset();  // a clean shutdown
  ASSERT_TRUE(Pump([&] { return listed().empty(); }));
}

}  // namespace
}  // namespace game::test
