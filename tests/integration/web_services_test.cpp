// The game's web features end to end: the reference web service as a process over HTTPS with the
// certificate it made for itself, which the games trust through the CA-file setting; headless
// games in the menu, a dedicated server and a client, all on 127.0.0.1, checked through their
// dumps, the service's log and its SQLite file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stb_image_write.h>

#include <fstream>
#include <string>

#include "engine/http/http.h"
#include "game_session.h"
#include "tests/support/web_service_process.h"

namespace itest {
namespace {

namespace fs = std::filesystem;

// Starts the web service and lets headless games talk to it, then checks both ends: what the games
// dumped and what the service logged and stored. The fixture owns one session and one service;
// StartService has to run first, because the games' settings are built from the service's address
// and certificate file. MenuRun then plays one start of a named player, and repeated runs under
// the same label continue that player's saved state. This table supplies the two servers and the
// promotion that the menu tests expect.
constexpr const char* kOperatorTable = R"("servers": [
    {"name": "Alpha", "address": "127.0.0.1", "port": 2301, "version": "1.0", "players": 12},
    {"name": "Full", "address": "127.0.0.1", "port": 2302, "version": "1.0", "players": 40}],
  "promotions": [{"numberLine": 0, "number": 3, "storeId": "com.plome.Other"}])";

// A small PNG, enough for the banner.
std::string BannerPng() {
  std::vector<unsigned char> px(16 * 8 * 4, 200);
  std::string out;
  // The writer may hand over its output in pieces, so the callback appends. The last argument is
  // the length of a row in bytes, 16 pixels of 4 bytes.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, 16, 8, 4, px.data(), 16 * 4);
  return out;
}

// Returns -1 when the file cannot be opened or the query fails, which keeps a missing table apart
// from an empty one, counted as 0. Opening read-only means a check can neither create nor change
// the service's database.
int64_t Rows(const fs::path& db, const std::string& table) {
  sqlite3* c = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      n = sqlite3_column_int64(s, 0);
    }
    // The statement has to go before the connection is closed, as SQLite refuses to close one with
    // open statements. Finalizing a null statement does nothing.
    sqlite3_finalize(s);
  }
  // SQLite wants the handle closed even when opening it failed.
  sqlite3_close(c);
  return n;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class WebServices : public ::testing::Test {
 protected:
  // The banner folder and the addresses come from the service object, so it must be ready before
  // they are used.
  void StartService(const std::string& settings = kOperatorTable) {
    service = std::make_unique<testsupport::WebServiceProcess>(WEB_SERVICE_BIN, s.dir() / "svc", settings);
    ASSERT_TRUE(service->ready()) << service->Log();
    std::ofstream(service->bannerFolder() / "AdsBaner_0.png", std::ios::binary) << BannerPng();
    TrustService(true);
  }
  // Both the secure and the plain address point to the HTTPS one, so every request depends on the
  // certificate. Call it before starting a game, and again to change the trust.
  void TrustService(bool trusted) {
    s.Configure({{"webService", {{"baseAddress", service->https()}, {"plainBaseAddress", service->https()}}},
                 {"promotionService", {{"baseAddress", service->https()}, {"plainBaseAddress", service->https()}}},
                 {"http", {{"caFile", trusted ? service->caFile().string() : ""}}},
                 {"masterServer", {{"port", 9}}}});
  }
  void Day(const std::string& clock) { s.Configure({{"platform", {{"clock", clock}}}}); }
  // One menu start of the player `label`: its dump at `dumpAt` (with the extra steps before it).
  json MenuRun(const std::string& label, std::vector<json> steps = {}, double dumpAt = 4, const std::string& name = "run") {
    // The closing dump is added last, and the game gets 0.2 more than its time: with the default
    // of 4 it runs for 4.2.
    steps.push_back(s.DumpStep(dumpAt, label + "-" + name));
    pid_t p = s.StartMenu(label, steps, dumpAt + 0.2);
    // These are EXPECT checks because a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(s.Wait(p, 60));
    EXPECT_EQ(s.ExitCode(p), 0) << s.Log(p);
    return s.Dump(label + "-" + name);
  }

  GameSession s;
  // Declared after the session and therefore destroyed before it, while the folder holding the
  // service's files still belongs to a live session.
  std::unique_ptr<testsupport::WebServiceProcess> service;
};

TEST_F(WebServices, MenuShowsTheServicesServersSelectsOnlyThoseWithRoomAndTheTotals) {
  StartService();
  json d = MenuRun("red",
                   {{{"at", 5.0}, {"press", "ButtonSelectServer_1"}},  // full: 40 of 40
                    {{"at", 5.2}, {"dump", (s.dir() / "red-full.json").string()}},
                    {{"at", 5.4}, {"press", "ButtonSelectServer_0"}}},
                   6);
  ASSERT_FALSE(d.is_null());
  json online = d["online"];
  EXPECT_EQ(online["reachable"], "yes");
  ASSERT_EQ(online["serverRows"].size(), 2u);
  EXPECT_EQ(online["serverRows"][0]["name"], "Alpha");
  EXPECT_EQ(online["serverRows"][0]["players"], "12/50");
  EXPECT_EQ(online["serverRows"][1]["name"], "Full");
  EXPECT_EQ(online["serverRows"][1]["players"], "40/50");
  // The row counts out of 50, yet 40 players already leave no room, so the press on this row
  // selects nothing.
  EXPECT_FALSE(online["serverRows"][1]["room"].get<bool>());
  EXPECT_EQ(d["ui"]["texts"]["TextServerAddresAndPort"], "Alpha");
  json full = s.Dump("red-full");
  EXPECT_EQ(full["ui"]["texts"]["TextServerAddresAndPort"], "");
  // The totals as the panel shows them (colour tags aside) and today's count.
  std::string totals = online["totals"];
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(totals.rfind("Players: ", 0), 0u) << totals;
  EXPECT_EQ(totals.back(), ' ');  // no previous count on a first run
  EXPECT_GE(online["todayCount"].get<int>(), 0);
  EXPECT_EQ(d["ui"]["texts"]["textTotalForDay"], std::to_string(online["todayCount"].get<int>()));
}

TEST_F(WebServices, InstallOnceActivityOncePerDayOnTheSettableClock) {
  StartService();
  // The clock is set before each start. The games keep dates as day, month and two-digit year.
  Day("2026-03-05 10:00:00");
  json first = MenuRun("blue", {}, 5, "first");
  EXPECT_EQ(first["online"]["instDate"], "05.03.26");
  EXPECT_EQ(first["online"]["regInst"], 1);
  EXPECT_EQ(first["online"]["dailyDate"], "05.03.26");
  EXPECT_EQ(Rows(service->database(), "installs"), 1);
  EXPECT_EQ(Rows(service->database(), "activity"), 1);
  Day("2026-03-05 18:00:00");
  MenuRun("blue", {}, 4, "again");
  EXPECT_EQ(Rows(service->database(), "installs"), 1);
  EXPECT_EQ(Rows(service->database(), "activity"), 1);
  // Only 23 hours after the first start but on the next calendar day, so activity grows to 2: the
  // date decides, not the time passed.
  Day("2026-03-06 09:00:00");
  json next = MenuRun("blue", {}, 5, "next");
  EXPECT_EQ(next["online"]["dailyDate"], "06.03.26");
  EXPECT_EQ(Rows(service->database(), "installs"), 1);
  EXPECT_EQ(Rows(service->database(), "activity"), 2);
  EXPECT_EQ(Occurrences(service->Log(), " regInstal 200"), 1);
}

TEST_F(WebServices, BannerFromTheSecondStartAndATapRecordsTheStoreAddressAndOneClick) {
  StartService();
  json first = MenuRun("green", {}, 1, "first");
  EXPECT_EQ(first["online"]["banner"]["state"], "first-run");
  // The banner is dumped at 5.5, before the tap at 5.7 changes its state from shown to opened.
  json second = MenuRun("green", {{{"at", 5.5}, {"dump", (s.dir() / "green-banner.json").string()}},
                                  {{"at", 5.7}, {"press", "ButtonAds"}}},
                        6.5, "second");
  json shown = s.Dump("green-banner");
  EXPECT_TRUE(shown["online"]["banner"]["shown"].get<bool>()) << shown["online"].dump();
  EXPECT_EQ(shown["online"]["banner"]["picture"], json::array({16, 8}));
  EXPECT_EQ(second["online"]["lastOpenedAddress"], "market://details?id=com.plome.Other");
  EXPECT_EQ(second["online"]["banner"]["state"], "opened");
  // The promotion's number from the operator table, kept so that the next start does not offer it
  // again.
  EXPECT_EQ(second["prefs"]["numberAds"], 3);
  EXPECT_EQ(Rows(service->database(), "clicks"), 1);
  json again = MenuRun("green", {}, 5, "again");  // the promotion opened already: no banner
  EXPECT_EQ(again["online"]["banner"]["state"], "none");
  EXPECT_EQ(Rows(service->database(), "clicks"), 1);
}

TEST_F(WebServices, AClosedBannerStaysAwayForFiveStarts) {
  StartService();
  // Setting the preference at 0 takes this player past the first-run state, so the banner can
  // appear in the very first start.
  json closed = MenuRun("teal", {{{"at", 0.0}, {"prefs", {{"firstStartGame", 1}}}}, {{"at", 5.5}, {"press", "ButtonCloseBaner"}}},
                        5.8, "close");
  EXPECT_EQ(closed["online"]["banner"]["state"], "closed") << closed["online"].dump();
  EXPECT_EQ(closed["prefs"]["tempClose"], 5);
  int checks = Occurrences(service->Log(), " internetConnect 200");
  EXPECT_EQ(checks, 1);
  // Closing set the counter to 5, so five starts rest without even a connection check, and the
  // sixth shows the banner again.
  for (int i = 0; i < 5; ++i) {
    json rest = MenuRun("teal", {}, 0.8, "rest" + std::to_string(i));
    EXPECT_EQ(rest["online"]["banner"]["state"], "resting");
  }
  EXPECT_EQ(Occurrences(service->Log(), " internetConnect 200"), checks);
  json back = MenuRun("teal", {}, 5, "back");
  EXPECT_TRUE(back["online"]["banner"]["shown"].get<bool>()) << back["online"].dump();
  EXPECT_EQ(Occurrences(service->Log(), " internetConnect 200"), checks + 1);
  EXPECT_EQ(Rows(service->database(), "clicks"), 0);
}

TEST_F(WebServices, AnUntrustedCertificateIsRefusedWithOneLogLineAndTheGameGoesOn) {
  StartService();
  TrustService(false);  // the system's authorities do not know the service's certificate
  json d = MenuRun("grey", {{{"at", 2.0}, {"dump", (s.dir() / "grey-early.json").string()}}}, 4);
  ASSERT_FALSE(d.is_null());
  EXPECT_FALSE(s.Dump("grey-early").is_null());
  EXPECT_EQ(d["online"]["reachable"], "no");
  EXPECT_TRUE(d["online"]["serverRows"].empty());
  EXPECT_EQ(d["online"]["regInst"], 0);
  // The game's log file is named after the label given to MenuRun.
  std::ifstream in(s.dir() / "grey.log");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(Occurrences(text, "http: POST " + service->https()), 1) << text;
  EXPECT_EQ(Occurrences(service->Log(), " 200 "), 0);  // nothing got through
  EXPECT_EQ(Rows(service->database(), "installs"), 0);
}

TEST_F(WebServices, ADedicatedServersCountReachesTheServiceAsAClientJoinsAndLeaves) {
  // Replaces the operator table, so Alpha and Full are not in the list.
  StartService("");
  engine::http::Options o;
  o.caFile = service->caFile().string();
  engine::http::HttpSystem http(o);
  auto list = [&]() -> std::string {
    auto r = http.PostForm(service->https() + "/MoxIndex.php", engine::http::Form().Add("command", "getServersOnline"));
    // The request advances only while Poll is called. The cap of 20000 rounds of 1 ms gives up
    // after about 20 seconds.
    for (int i = 0; i < 20000 && !r->done(); ++i) {
      http.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r->text();
  };
  auto waitFor = [&](const std::string& count) {
    // The bars around the count make it match as a whole field: "|1|" is not found in "|10|".
    std::string want = "|127.0.0.1|" + std::to_string(s.port()) + "|" + count + "|";
    for (int i = 0; i < 200; ++i) {
      if (list().find(want) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  pid_t server = s.StartServer(30, {}, "--realtime");
  // A count of 0 proves that the server is listed before the client joins; otherwise the later
  // change to 1 would say less.
  ASSERT_TRUE(waitFor("0")) << list();
  pid_t client = s.StartClient("Red", {}, 4);
  EXPECT_TRUE(waitFor("1")) << list();
  ASSERT_TRUE(s.Wait(client, 30));
  EXPECT_TRUE(waitFor("0")) << list();
  s.Kill(server);
  EXPECT_NE(list().find("|1.0~"), std::string::npos);  // the server's build version came along
}

}  // namespace
}  // namespace itest
