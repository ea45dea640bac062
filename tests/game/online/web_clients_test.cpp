// The web service clients in the real "Menu" scene against a scripted service on 127.0.0.1:
// the server list and its taps, the statistics panel, the install and daily reports with the
// settable clock, the cross-promotion banner's rules, a game server's reports, and replies of
// every bad shape.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/http/http.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/foundation/build_version.h"
#include "game/online/ads_my_games.h"
#include "game/online/chek_player.h"
#include "game/online/php_change_players_online.h"
#include "game/online/php_form.h"
#include "game/online/web_services.h"
#include "game/ui/menu_ui.h"
#include "game/ui/server_list.h"
#include "tests/game/online/web_test_service.h"
#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

// Receives the server list's choice and only records it, so a test can see where a tap would have
// connected. It reports neither a dedicated server nor a host, which makes the world an ordinary
// player's.
class StandInMenager : public engine::Component, public ServerListTarget {
 public:
  std::string address;
  int port = 0;
  void ChooseServer(const std::string& a, int p, const std::string&) override {
    address = a;
    port = p;
  }
  bool IsDedicatedServer() const override { return false; }
  bool IsHosting() const override { return false; }
  int HostPort() const override { return 0; }
  int CurrentPlayers() const override { return 0; }
  int PlayerLimit() const override { return 50; }
};

// Encodes a plain picture in memory with four bytes per pixel and rows of w * 4 bytes: 40 by 20
// gives 3200 bytes in rows of 160. The callback appends, since the encoder may deliver its output
// in several pieces.
std::string Png(int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4), 90);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// One player's menu against the scripted service; each Start() is a menu start.
struct OnlineMenu {
  // Points the web clients at the scripted service and fixes the clock at noon on 5 March 2026.
  // This must happen before Start(), because the menu sends its first requests as it starts.
  explicit OnlineMenu(WebTestService& svc) {
    WebServices& web = WebServices::Of(t.world);
    web.webBase = web.webPlainBase = web.promoBase = web.promoPlainBase = svc.base();
    engine::Platform::Of(t.world).SetNow({2026, 3, 5, 12, 0, 0});
    menager = t.world.CreateObject("NetMenager")->AddComponent<StandInMenager>();
    // Start() may load the menu several times in one world. Without this the next load would
    // destroy the object and leave menager dangling.
    t.world.DontDestroyOnLoad(menager->gameObject());
  }
  void Start() { t.LoadMenu(); }
  // Steps the world until the condition holds. The limit is real time on a steady clock, because
  // the replies come over a real connection, and the short sleep gives them time to arrive. The
  // last call of done() counts a condition that the final step fulfilled.
  bool Until(const std::function<bool()>& done, double seconds = 15) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      t.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Every request of the world has finished (the service saw all it will see).
  // (a reply's routine resumes the frame after it and may start the next request then).
  bool Settle() {
    // Counts frames in a row without a request in flight; one in flight sets it back to 0. After
    // three quiet frames and a new request, five more quiet ones are needed. A single quiet frame
    // could fall in the gap between a reply and the request it leads to.
    int quiet = 0;
    return Until([this, &quiet] {
      quiet = engine::http::HttpSystem::Of(t.world).inFlight() == 0 ? quiet + 1 : 0;
      return quiet >= 5;
    });
  }
  engine::GameObject* List() { return t.world.Find("ScrollServer"); }
  // Reads the rows in the order of the container, so a comparison checks order and number as well
  // as text.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (int i = 0; i < ServerEntryCount(List()); ++i) {
      ButtonServer* e = ServerEntryAt(List(), i);
      out.push_back(e->TextNameServer->text + " " + e->TextPlayerServer->text);
    }
    return out;
  }
  // Runs the button's handlers directly, so neither layout nor pointer position matters. The index
  // is the position in the container, and the entry must exist.
  void Tap(int i) { ServerEntryAt(List(), i)->gameObject()->GetComponent<engine::Button>()->onClick.Invoke(); }
  MenuUI* Menu() { return FindMenuUI(t.world); }
  phpForm* Form() { return t.world.FindObjectOfType<phpForm>(true); }
  AdsMyGames* Ads() { return t.world.FindObjectOfType<AdsMyGames>(true); }
  PlayerPrefs& Prefs() { return PlayerPrefs::Of(t.world); }

  InterfaceWorld t;
  StandInMenager* menager = nullptr;
};

TEST(WebServerList, RowsOfEveryShape) {
  struct Case {
    const char* name;
    std::string reply;
    int status;
    std::vector<std::string> labels;
  } cases[] = {
      {"two rows and a trailing ~", "Alpha|10.0.0.1|23|12|1.0~Full|10.0.0.2|24|40|1.0~", 200, {"Alpha 12/50", "Full 40/50"}},
      {"empty body", "", 200, {}},
      {"huge body", std::string(200000, 'x'), 200, {}},
      {"truncated row ends the list", "A|10.0.0.1|23|5|1.0~B|10.0.0.2|2", 200, {"A 5/50"}},
      {"too few fields", "A|10.0.0.1|23|5", 200, {}},
      {"non-numeric count", "A|10.0.0.1|23|five|1.0~B|10.0.0.2|24|1|1.0", 200, {}},
      {"empty name skipped, extra fields ignored", "|x|1|1|1~C|10.0.0.3|25|3|1.0|extra|more", 200, {"C 3/50"}},
      {"markup in a name is shown plain", "<color=red>Red</color>|10.0.0.1|23|1|1.0", 200, {"Red 1/50"}},
      {"HTTP error", "A|10.0.0.1|23|5|1.0", 500, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service and a new world for each case keep the request counts and stored preferences
    // of one from reaching the next.
    WebTestService svc;
    svc.Set("getServersOnline", c.reply, c.status);
    OnlineMenu m(svc);
    m.Start();
    ASSERT_TRUE(m.Settle());
    EXPECT_EQ(m.Labels(), c.labels);
    // One request whatever the reply was: a bad list or an HTTP error is not asked for again.
    EXPECT_EQ(svc.Count("getServersOnline"), 1);
  }
}

TEST(WebServerList, OnlyTheExactOnlineGoesOnToTheList) {
  // Each pair misses in one way: another word, a trailing line break that breaks the exact
  // comparison, and the right word with a failing status.
  for (auto [body, status] : {std::pair<std::string, int>{"offline", 200}, {"online\n", 200}, {"online", 503}}) {
    WebTestService svc;
    // The name starts with the bytes D1 81 and not with a Latin c, so it must be spelled this way
    // here and in the count below; a plain c would name a different request. The second escape
    // ends before the h, which is no hexadecimal digit.
    svc.Set("\xD1\x81heckInternetConnect", body, status);
    // A good list is scripted on purpose, so that the count of 0 shows it was never asked for.
    svc.Set("getServersOnline", "A|10.0.0.1|23|5|1.0");
    OnlineMenu m(svc);
    m.Start();
    ASSERT_TRUE(m.Settle());
    EXPECT_EQ(svc.Count("\xD1\x81heckInternetConnect"), 1);
    EXPECT_EQ(svc.Count("getServersOnline"), 0);
    EXPECT_EQ(WebServices::Of(m.t.world).state.reachable, "no");
  }
}

TEST(WebServerList, TapsSelectOnlyRoomAndANewEnoughVersion) {
  // Here app is the player's own version and server the one in the row. A tap can end in three
  // ways: the server is selected, the update notice opens, or nothing happens. The full row is
  // refused at 40 players although labels show a limit of 50.
  struct Case {
    const char* app;
    const char* server;
    int players;
    bool selected;
    bool notice;
  } cases[] = {
      {"1.2", "1.2.1", 5, false, true},   // 120 below 121: update first
      {"1.3", "1.2.9", 5, true, false},   // 130 is not below 129
      {"1.10", "1.9", 5, true, false},    // parts compare as numbers
      {"1.9", "1.10", 5, false, true},
      {"1.0", "1.0", 40, false, false},   // full at 40
      {"1.0", "", 5, false, false},       // no numeric version: the tap does nothing
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.app) + " vs " + c.server);
    WebTestService svc;
    svc.Set("getServersOnline", std::string("S|10.0.0.9|2300|") + std::to_string(c.players) + "|" + c.server + "~");
    OnlineMenu m(svc);
    // Must be set before the tap, which compares it with the version in the row.
    BuildVersion::Of(m.t.world).version = c.app;
    m.Start();
    ASSERT_TRUE(m.Settle());
    ASSERT_EQ(m.Labels().size(), 1u);
    m.Tap(0);
    // Checks both directions: a selected row must reach the manager, and a refused one must leave
    // its address untouched.
    EXPECT_EQ(m.menager->address == "10.0.0.9", c.selected);
    EXPECT_EQ(m.Menu()->PanelUpdateGame->activeSelf(), c.notice);
    if (c.notice) {
      // For the first case the notice has to contain " 1.2.1 (1.2)", the needed version followed
      // by the player's own in brackets.
      EXPECT_NE(m.Menu()->TextUpdateInfo->text.find(std::string(" ") + c.server + " (" + c.app + ")"), std::string::npos);
    }
  }
}

TEST(WebServerList, ASecondCheckDoesNotListTwiceAndRefreshesAreTimed) {
  WebTestService svc;
  svc.Set("getServersOnline", "A|10.0.0.1|23|5|1.0~B|10.0.0.2|24|6|1.0~");
  OnlineMenu m(svc);
  m.Start();
  ASSERT_TRUE(m.Settle());
  // This check does fetch the list a second time, which is why the count below is 2, but the new
  // rows replace the old ones instead of joining them.
  m.Form()->CheckInternetConnect();  // as the first saved name does
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(m.Labels(), (std::vector<std::string>{"A 5/50", "B 6/50"}));

  m.Form()->UpdateServersInfo();  // under 5 s after the start: refused
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(svc.Count("getServersOnline"), 2);
  // StepUntil takes a point in world time, not a duration, hence the sum. Five seconds on, the
  // refresh is accepted and the count goes from 2 to 3.
  m.t.StepUntil(m.t.world.time().time + 5);
  svc.Set("getServersOnline", "C|10.0.0.3|25|1|1.0~D|10.0.0.4|26|2|1.0~");
  m.Form()->UpdateServersInfo();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(m.Labels(), (std::vector<std::string>{"C 1/50", "D 2/50"}));
  m.Tap(0);  // numbering restarted: the first new entry
  EXPECT_EQ(m.menager->address, "10.0.0.3");
  m.t.StepUntil(m.t.world.time().time + 30);
  m.Form()->UpdateServersInfo();  // 30 s after the last: refused
  ASSERT_TRUE(m.Settle());
  // Still 3, so the wait between two refreshes is longer than the 30 seconds stepped here, unlike
  // the 5 seconds after the start. The refused call also leaves the rows in place.
  EXPECT_EQ(svc.Count("getServersOnline"), 3);
  EXPECT_EQ(m.Labels().size(), 2u);
}

TEST(WebServerList, StaysOnShowWhenTheLobbysListRefills) {
  WebTestService svc;
  svc.Set("getServersOnline", "A|10.0.0.1|23|5|1.0~");
  OnlineMenu m(svc);
  m.Start();
  ASSERT_TRUE(m.Settle());
  // The lobby's refill: the whole container cleared, its own entry made.
  ClearServerEntries(m.List());
  MakeServerEntry(m.t.world, m.List(), BuildServerEntry, 0, {"Lobby", "10.0.0.7", 23, 1, 50, "1.0"}, nullptr);
  // The web list's entries were cleared from outside; within these frames it puts them back behind
  // the lobby's entry.
  m.t.Step(2);
  EXPECT_EQ(m.Labels(), (std::vector<std::string>{"Lobby 1/50", "A 5/50"}));
  // Position 1 now holds what was the web list's first row. The tap must still reach that row's
  // own address and not the lobby entry before it.
  m.Tap(1);
  EXPECT_EQ(m.menager->address, "10.0.0.1");
  EXPECT_EQ(svc.Count("getServersOnline"), 1);  // shown again, not asked again
}

TEST(WebStatistics, TotalsWithTheGreyPreviousAndTodaysBar) {
  WebTestService svc;
  svc.Set("getUserCount", "1234");
  svc.Set("getUserToDay", "500");
  OnlineMenu m(svc);
  // The previous total is stored with markup to show that it is stripped: the label has a plain 99
  // inside its own grey tag. The new total 1234 then takes its place as the next previous one.
  m.Prefs().SetString(KeyLastNumber, "<b>99</b>");
  m.Start();
  ASSERT_TRUE(m.Settle());
  ChekPlayer* stats = m.t.world.FindObjectOfType<ChekPlayer>();
  EXPECT_EQ(stats->textTotalPlayer->text, "Players: 1234 | <color=grey>99</color>");
  EXPECT_EQ(m.Prefs().GetString(KeyLastNumber), "1234");
  EXPECT_EQ(stats->textTotalForDay->text, "500");
  EXPECT_EQ(engine::ui::Rect(stats->ImageToDayChart->gameObject())->size(), engine::Vec2(100, 100));

  // Unexpected replies change nothing; errors are logged.
  svc.Set("getUserCount", "lots");
  // Starts with digits but is not a number as a whole, so it must be refused rather than read as
  // 12.
  svc.Set("getUserToDay", "12abc");
  stats->RefreshData();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(stats->textTotalPlayer->text, "");
  // The stored total survives a bad reply, so the next good one still has a proper number to show
  // in grey.
  EXPECT_EQ(m.Prefs().GetString(KeyLastNumber), "1234");
  // Capturing starts after the bad replies, so the error text found below comes from the HTTP 500.
  engine::log::Capture log;
  svc.Set("getUserCount", "", 500);
  stats->RefreshData();
  ASSERT_TRUE(m.Settle());
  EXPECT_TRUE(log.Contains("Ошибка: HTTP 500"));
}

TEST(WebReports, InstallOnceDailyOnceAndTheDayOfTheReply) {
  WebTestService svc;
  OnlineMenu m(svc);
  m.Start();
  ASSERT_TRUE(m.Settle());
  // Day, month and two-digit year: 5 March 2026 is 05.03.26. The same text is stored and sent to
  // the service.
  EXPECT_EQ(m.Prefs().GetString(KeyInstDate), "05.03.26");  // leading zeros kept
  EXPECT_EQ(svc.Last("regInstal")["dateInst"], "05.03.26");
  EXPECT_EQ(svc.Last("regInstal")["nameGame"], "com.plome.Drivo");
  EXPECT_EQ(svc.Last("dailyActivity")["dateActivity"], "05.03.26");
  EXPECT_EQ(m.Prefs().GetInt(KeyRegInst), 1);

  // The install flag and the stored day both block a second report, so the counts stay at 1 after
  // another start.
  m.Start();  // the same day: nothing more
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(svc.Count("regInstal"), 1);
  EXPECT_EQ(svc.Count("dailyActivity"), 1);

  // Just before midnight, acknowledged after it: the new day is stored.
  engine::Platform::Of(m.t.world).SetNow({2026, 3, 6, 23, 59, 59});
  // The reply is held back for 1500 ms. Sent at 23:59:59 on 6 March, the report carries 06.03.26,
  // but its answer comes half a second into the next day, and the date stored is taken then:
  // 07.03.26.
  svc.Set("dailyActivity", "activityReg", 200, 1500);
  m.Start();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(svc.Last("dailyActivity")["dateActivity"], "06.03.26");
  EXPECT_EQ(m.Prefs().GetString(KeyDailyDate), "07.03.26");
}

TEST(WebReports, AnUnacknowledgedInstallIsSentAtEveryStart) {
  WebTestService svc;
  // Not the acknowledgement the client waits for, so KeyRegInst stays 0 and each of the three
  // starts sends the report again.
  svc.Set("regInstal", "not yet");
  OnlineMenu m(svc);
  for (int i = 0; i < 3; ++i) {
    m.Start();
    ASSERT_TRUE(m.Settle());
  }
  EXPECT_EQ(svc.Count("regInstal"), 3);
  EXPECT_EQ(m.Prefs().GetInt(KeyRegInst), 0);
}

TEST(WebBanner, FirstRunRestAfterCloseTapAndLanguage) {
  WebTestService svc;
  svc.Set("checkNewAds", "3");
  svc.Set("checkLinkGame", "com.plome.Other");
  // The sides differ so that a swapped width and height would show in the sprite's size.
  svc.SetPicture(Png(40, 20));
  OnlineMenu m(svc);
  m.Start();  // very first run: no request
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(svc.Count("internetConnect"), 0);
  // The first start does nothing but set this flag; the banner's requests begin with the second.
  EXPECT_EQ(m.Prefs().GetInt(KeyFirstStartGame), 1);

  m.Start();
  ASSERT_TRUE(m.Settle());
  ASSERT_TRUE(m.Ads()->PanelBaner->activeSelf());
  EXPECT_EQ(m.Ads()->imageBanerAds->sprite.size, engine::Vec2(40, 20));
  EXPECT_EQ(svc.Count("/myAds/AdsBaner_0.png"), 1);
  // Closing starts the rest: the next five starts send no check, and the count of internetConnect
  // stays at 1 until the sixth makes it 2.
  m.Ads()->ButtonClose();
  EXPECT_FALSE(m.Ads()->PanelBaner->activeSelf());
  for (int i = 0; i < 5; ++i) {
    m.Start();
    ASSERT_TRUE(m.Settle());
  }
  EXPECT_EQ(svc.Count("internetConnect"), 1);  // five starts at rest
  m.Start();  // the sixth checks again
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(svc.Count("internetConnect"), 2);
  ASSERT_TRUE(m.Ads()->PanelBaner->activeSelf());
  // A tap opens the store page of the linked game, reports the click with the promotion's number,
  // and stores that number, 3, as already opened.
  m.Ads()->ButtonAds();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(LastOpenedAddress(m.t.world), "market://details?id=com.plome.Other");
  EXPECT_EQ(svc.Last("clickAds")["numberAdsServer"], "3");
  EXPECT_EQ(svc.Last("clickAds")["fromGame"], "com.plome.Drivo");
  EXPECT_EQ(m.Prefs().GetInt(KeyNumberAds), 3);
  m.Start();  // the promotion already opened: no link asked
  ASSERT_TRUE(m.Settle());
  // The two are from the second start and from the sixth after closing. This start finds promotion
  // 3 equal to the stored number and stops before asking for the link.
  EXPECT_EQ(svc.Count("checkLinkGame"), 2);

  engine::Platform::Of(m.t.world).systemLanguage = "ru";
  // A number other than the stored 3 makes the promotion new again. Without it this start would
  // stop early, and no picture would be fetched for the changed language.
  svc.Set("checkNewAds", "4");
  m.Start();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(svc.Last("checkNewAds")["numberLine"], "1");
  EXPECT_EQ(svc.Count("/myAds/AdsBaner_1.png"), 1);
}

TEST(WebBanner, LinksThatMustNotShowAndPicturesThatAreNot) {
  struct Case {
    const char* name;
    std::string link;
    std::string picture;
    // Separates the two stages: a bad link is refused before the picture is requested, while a bad
    // picture is found only after the download. One of the pictures starts with a correct PNG
    // signature, so the signature alone must not be enough to show it.
    bool pictureAsked;
  } cases[] = {
      {"our own identifier", "com.plome.Drivo", Png(4, 4), false},
      {"empty link", "", Png(4, 4), false},
      {"not an identifier", "evil.app&x=1/../y", Png(4, 4), false},
      {"PNG that is not", "com.plome.Other", "\x89PNG\r\n\x1a\nnot really", true},
      {"HTML", "com.plome.Other", "<html></html>", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebTestService svc;
    svc.Set("checkNewAds", "3");
    svc.Set("checkLinkGame", c.link);
    svc.SetPicture(c.picture);
    OnlineMenu m(svc);
    // Skips the very first run, which sends no requests. Otherwise the banner would stay hidden
    // for that reason and the cases would prove nothing.
    m.Prefs().SetInt(KeyFirstStartGame, 1);
    engine::log::Capture log;
    m.Start();
    ASSERT_TRUE(m.Settle());
    EXPECT_FALSE(m.Ads()->PanelBaner->activeSelf());
    EXPECT_EQ(svc.Count("/myAds/AdsBaner_0.png"), c.pictureAsked ? 1 : 0);
    if (c.pictureAsked) {
      EXPECT_TRUE(log.Contains("Ошибка: "));
    }
    if (!c.pictureAsked) {
      // A refused link must not be kept, or the tap on the next line would have an address to
      // open.
      EXPECT_TRUE(m.Ads()->urlGames.empty());
      m.Ads()->ButtonAds();  // nothing to open
      EXPECT_EQ(LastOpenedAddress(m.t.world), "");
    }
  }
}

TEST(WebPlayersOnline, ReportsAtStartOnChangeAndEveryFiveMinutes) {
  WebTestService svc;
  OnlineMenu m(svc);
  m.Start();
  ASSERT_TRUE(m.Settle());
  // The menu's own requests are finished and dropped from the record, so the counts below start at
  // 0 for the reporter.
  svc.Forget();
  auto* r = m.t.world.CreateObject("Reporter")->AddComponent<phpChangePlayersOnline>();
  r->gamePort = 2300;
  // The first report comes without a call to SendSetPlayerOnline, and so carries 0 players.
  ASSERT_TRUE(m.Until([&] { return svc.Count("setPlayersOnline") == 1; }));
  EXPECT_EQ(svc.Last("setPlayersOnline")["curOnline"], "0");
  r->SendSetPlayerOnline(3);
  ASSERT_TRUE(m.Until([&] { return svc.Count("setPlayersOnline") == 2; }));
  EXPECT_EQ(svc.Last("setPlayersOnline")["curOnline"], "3");
  EXPECT_EQ(svc.Last("setPlayersOnline")["port"], "2300");
  // Five minutes of world time, not of waiting. With no further change, the third report must
  // repeat the last number, 3.
  m.t.StepUntil(m.t.world.time().time + 300);
  ASSERT_TRUE(m.Until([&] { return svc.Count("setPlayersOnline") == 3; }));
  EXPECT_EQ(svc.Last("setPlayersOnline")["curOnline"], "3");
}

}  // namespace
}  // namespace game::test
