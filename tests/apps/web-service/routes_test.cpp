// The service's commands against a real SQLite file, without sockets.
#include "apps/web-service/service_routes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "apps/web-service/service_store.h"
#include "engine/http/http.h"

namespace {

namespace fs = std::filesystem;
using websvc::Reply;

// Runs the pairs through the engine's own HTTP form encoder, so a case can hold raw text with
// quotes, spaces or odd bytes and still arrive as one well-formed body.
std::string Form(std::initializer_list<std::pair<std::string, std::string>> fields) {
  engine::http::Form f;
  for (auto& [k, v] : fields) f.Add(k, v);
  return f.Encode();
}

// Gives each test its own directory, database and configuration, with the service's commands
// called directly on top. Time is the now_ field, so a test moves the clock by adding to it.
class Routes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("websvc-routes-" + std::to_string(rd()));
    fs::create_directories(dir_ / "myAds");
    config_.dataDir = dir_;
    config_.servers = {{"Main", "10.0.0.5", 23, "1.2", 3}};
    config_.promotions = {{0, 4, "com.plome.Other"}, {1, 7, "com.plome.Drugoy"}};
    store_ = websvc::ServiceStore::Open(dir_ / "db.sqlite", nullptr);
    ASSERT_TRUE(store_);
    // The lambda reads now_ at the time of the call, not a copy taken here, so later changes to
    // now_ reach the routes.
    routes_ = std::make_unique<websvc::ServiceRoutes>(config_, *store_, [this] { return now_; });
  }
  void TearDown() override {
    // The routes were built on *store_, so they go first; the store then closes its database
    // before the directory under it is removed.
    routes_.reset();
    store_.reset();
    fs::remove_all(dir_);
  }
  // peer plays the part of the address the connection came from. It is passed beside the body
  // because the server list takes a reporter's address from it and not from a form field.
  Reply Post(const std::string& path, const std::string& body, const std::string& peer = "127.0.0.1") {
    return routes_->Post(path, body, peer);
  }
  // Everything the records hold, as counts.
  std::vector<int64_t> Counts() {
    // Installs, activity on the service's current day, clicks and reported servers, in a vector so
    // that two snapshots compare in one step.
    return {store_->InstallCount(), store_->ActivityOn(websvc::LocalDay(now_)), store_->ClickCount(),
            static_cast<int64_t>(store_->FreshServers(0).size())};
  }

  fs::path dir_;
  websvc::ServiceConfig config_;
  std::unique_ptr<websvc::ServiceStore> store_;
  std::unique_ptr<websvc::ServiceRoutes> routes_;
  // A fixed starting time keeps day counts and report ages the same on every run.
  std::time_t now_ = 1790000000;
};

// The steps share one store and build on each other: the reports show up in the later list, and
// the install turns the user count from 0 to 1. Moving a step changes the answers expected after
// it.
TEST_F(Routes, EveryCommandAnswersInTheFormTheClientsRelyOn) {
  const std::string mox = "/MoxIndex.php", inst = "/myScripts/GameInstal.php", ads = "/myAds/sendClickAds.php";
  // The command's first letter is a two-byte Cyrillic one, D1 81 in UTF-8. Clients send it that
  // way, so retyping it in Latin breaks them.
  EXPECT_EQ(Post(mox, Form({{"command", "\xD1\x81heckInternetConnect"}})).body, "online");
  EXPECT_EQ(Post(mox, Form({{"command", "checkInternetConnect"}})).status, 400);  // Latin c is not the command
  EXPECT_EQ(Post(mox, Form({{"command", "getServersOnline"}})).body, "Main|10.0.0.5|23|3|1.2~");
  EXPECT_EQ(Post(mox, Form({{"command", "setPlayersOnline"}, {"curOnline", "7"}, {"port", "2300"}, {"version", "1.3"}})).body, "ok");
  // Sent from the configured server's address without port or version. It updates that entry
  // instead of adding one: the count goes from 3 to 9, while port 23 and version 1.2 stay.
  EXPECT_EQ(Post(mox, Form({{"command", "setPlayersOnline"}, {"curOnline", "9"}}), "10.0.0.5").body, "ok");
  EXPECT_EQ(Post(mox, Form({{"command", "getServersOnline"}})).body,
            "Main|10.0.0.5|23|9|1.2~Server 127.0.0.1:2300|127.0.0.1|2300|7|1.3~");
  EXPECT_EQ(Post(mox, Form({{"command", "getUserCount"}})).body, "0");
  EXPECT_EQ(Post(inst, Form({{"command", "regInstal"}, {"nameGame", "com.plome.Drivo"}, {"dateInst", "05.03.26"}})).body, "instReg");
  EXPECT_EQ(Post(inst, Form({{"command", "dailyActivity"}, {"nameGame", "com.plome.Drivo"}, {"dateActivity", "05.03.26"}})).body,
            "activityReg");
  EXPECT_EQ(Post(mox, Form({{"command", "getUserCount"}})).body, "1");
  // The activity report carried 05.03.26, but now_ lies in a later month of that year. The answer
  // 1 shows that today's users are counted by the service's clock, not by the date sent.
  EXPECT_EQ(Post(mox, Form({{"command", "getUserToDay"}})).body, "1");
  EXPECT_EQ(Post(ads, Form({{"command", "internetConnect"}})).body, "online");
  EXPECT_EQ(Post(ads, Form({{"command", "checkNewAds"}, {"numberLine", "1"}})).body, "7");
  EXPECT_EQ(Post(ads, Form({{"command", "checkLinkGame"}, {"numberLine", "0"}})).body, "com.plome.Other");
  EXPECT_EQ(Post(ads, Form({{"command", "checkNewAds"}, {"numberLine", "5"}})).body, "0");
  EXPECT_EQ(Post(ads, Form({{"command", "checkLinkGame"}, {"numberLine", "5"}})).body, "");
  EXPECT_EQ(Post(ads, Form({{"command", "clickAds"}, {"fromGame", "com.plome.Drivo"}, {"numberAdsServer", "4"}, {"numberLine", "0"}})).body,
            "ok");
  EXPECT_EQ(store_->ClickCount(), 1);
}

TEST_F(Routes, StaleReportsLeaveTheListAndTablesStayBounded) {
  // Changed after the routes were built, and still in force below: the routes must go on reading
  // this config_ object and not a copy.
  config_.maxServersPerAddress = 2;
  for (int port : {1000, 1001, 1002}) {
    Post("/MoxIndex.php", Form({{"command", "setPlayersOnline"}, {"curOnline", "1"}, {"port", std::to_string(port)}}));
  }
  EXPECT_EQ(store_->FreshServers(0).size(), 2u);  // the third port of one address was refused
  // One second past the lifetime of a report, so both reported servers drop out. The configured
  // server stays, with its own count of 3, since it does not depend on reports.
  now_ += config_.reportTtlSeconds + 1;
  EXPECT_EQ(Post("/MoxIndex.php", Form({{"command", "getServersOnline"}})).body, "Main|10.0.0.5|23|3|1.2~");
}

TEST_F(Routes, BadRequestsAreRefusedAndRecordNothing) {
  // Would end a quoted value and drop a table if it were pasted into a statement. It is tried in
  // the command and in the fields that reach the records.
  const std::string sql = "1'); DROP TABLE installs; --";
  struct Case {
    std::string path, body;
  } cases[] = {
      {"/MoxIndex.php", std::string(5000, 'a')},
      {"/MoxIndex.php", "command=" + std::string(300, 'x')},
      {"/MoxIndex.php", Form({{"command", "dropEverything"}})},
      {"/MoxIndex.php", ""},
      {"/nothing.php", Form({{"command", "getUserCount"}})},
      {"/MoxIndex.php", Form({{"command", sql}})},
      {"/MoxIndex.php", Form({{"command", "setPlayersOnline"}, {"curOnline", sql}})},
      {"/MoxIndex.php", Form({{"command", "setPlayersOnline"}, {"curOnline", "-1"}})},
      {"/MoxIndex.php", Form({{"command", "setPlayersOnline"}, {"curOnline", "5"}, {"port", sql}})},
      {"/MoxIndex.php", Form({{"command", "setPlayersOnline"}, {"curOnline", "5"}, {"version", sql}})},
      {"/MoxIndex.php", Form({{"command", "setPlayersOnline"}, {"curOnline", "5"}, {"port", "70000"}})},
      {"/myScripts/GameInstal.php", Form({{"command", "regInstal"}, {"nameGame", sql}, {"dateInst", "05.03.26"}})},
      {"/myScripts/GameInstal.php", Form({{"command", "regInstal"}, {"nameGame", "com.plome.Drivo"}, {"dateInst", sql}})},
      {"/myScripts/GameInstal.php", Form({{"command", "regInstal"}, {"nameGame", "com.plome.Drivo"}, {"dateInst", "31.02.26"}})},
      {"/myScripts/GameInstal.php", Form({{"command", "dailyActivity"}, {"nameGame", "com.plome.Drivo"}, {"dateActivity", "5.3.26"}})},
      {"/myScripts/GameInstal.php", Form({{"command", "dailyActivity"}, {"nameGame", "\xFF\xFE"}, {"dateActivity", "05.03.26"}})},
      {"/myScripts/GameInstal.php", "command=regInstal&nameGame=%FF%FE&dateInst=05.03.26"},
      {"/myAds/sendClickAds.php", Form({{"command", "checkNewAds"}, {"numberLine", sql}})},
      {"/myAds/sendClickAds.php", Form({{"command", "clickAds"}, {"fromGame", sql}, {"numberAdsServer", "1"}, {"numberLine", "0"}})},
      {"/myAds/sendClickAds.php", Form({{"command", "clickAds"}, {"fromGame", "a.b"}, {"numberAdsServer", sql}, {"numberLine", "0"}})},
      {"/myAds/sendClickAds.php", Form({{"command", "clickAds"}, {"fromGame", "a.b"}, {"numberAdsServer", "1"}, {"numberLine", sql}})},
      {"/myAds/sendClickAds.php", "command=clickAds&command=clickAds"},
  };
  // Taken before the loop and compared after it, so a case that is refused but still leaves a row
  // behind fails the test.
  std::vector<int64_t> before = Counts();
  for (auto& c : cases) {
    Reply r = Post(c.path, c.body);
    // The two checks work together: a status below 400 passes only with an empty body, and 200
    // does not pass at all.
    EXPECT_TRUE(r.status >= 400 || r.body.empty()) << c.path << " " << c.body;
    EXPECT_NE(r.status, 200) << c.body;
  }
  EXPECT_EQ(Counts(), before);
  // The tables are all still there and still answer.
  EXPECT_EQ(Post("/MoxIndex.php", Form({{"command", "getUserCount"}})).body, "0");
}

TEST_F(Routes, BannerPicturesByLanguageGroupOnly) {
  // The file name carries the group number, here 1. The content is no complete picture, and the
  // reply must still be typed image/png.
  std::ofstream(dir_ / "myAds" / "AdsBaner_1.png", std::ios::binary) << "\x89PNG fake";
  EXPECT_EQ(routes_->Get("/myAds/AdsBaner_1.png").status, 200);
  EXPECT_EQ(routes_->Get("/myAds/AdsBaner_1.png").contentType, "image/png");
  // Refused numbers are zero, one with a leading zero, none, and one of three digits; a path in
  // place of the number is refused too. /db.sqlite names the store's own database in dir_, which
  // must not be served.
  for (const char* p : {"/myAds/AdsBaner_0.png", "/myAds/AdsBaner_01.png", "/myAds/AdsBaner_../db.sqlite.png",
                        "/myAds/AdsBaner_.png", "/myAds/AdsBaner_100.png", "/db.sqlite"}) {
    EXPECT_EQ(routes_->Get(p).status, 404) << p;
  }
}

TEST(ShortDates, OnlyRealDates) {
  // The form is DD.MM.YY with two digits in each part. Year 28 is a leap year, so 29.02.28 passes
  // while 29.02.27 below does not; year 00 is accepted.
  for (const char* good : {"05.03.26", "29.02.28", "31.12.99", "01.01.00"}) EXPECT_TRUE(websvc::ValidShortDate(good)) << good;
  for (const char* bad : {"5.03.26", "32.01.26", "29.02.27", "00.01.26", "01.13.26", "01-01-26", "01.01.2026", ""}) {
    EXPECT_FALSE(websvc::ValidShortDate(bad)) << bad;
  }
}

}  // namespace
