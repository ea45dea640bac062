// The web-service program as it runs: HTTPS with the certificate it made for itself (trusted by
// the game's HTTP client through the CA-file option), plain HTTP, its limits on the wire, its log
// and its clean stop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/http/http.h"
#include "tests/support/web_service_process.h"

namespace {

namespace fs = std::filesystem;
using engine::http::Form;
using engine::http::HttpSystem;
using engine::http::Request;

// The random suffix keeps test runs in progress at the same time apart. The caller removes the
// directory.
fs::path TempDir(const char* what) {
  std::random_device rd;
  fs::path d = fs::temp_directory_path() / (std::string(what) + "-" + std::to_string(rd()));
  fs::create_directories(d);
  return d;
}

// Drives the client until every request is done, or gives false once the time is up. Requests
// finish through Poll, so a test has to pump before it reads a reply. An empty list counts as done
// at once.
bool Pump(HttpSystem& http, const std::vector<std::shared_ptr<Request>>& reqs, double seconds = 20) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    http.Poll();
    bool all = true;
    for (auto& r : reqs) all = all && r->done();
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(WebServiceProcess, HelpNamesTheCommandLine) {
  fs::path d = TempDir("websvc-help");
  std::string cmd = std::string(WEB_SERVICE_BIN) + " --help > " + (d / "help.txt").string();
  // The shell has sent the output to help.txt by the time system returns, so the file can be read
  // straight away. Zero means that asking for help is not an error.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(d / "help.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("--data-dir DIR"), std::string::npos);
  EXPECT_NE(text.find("--https-port P"), std::string::npos);
  EXPECT_NE(text.find("--cert FILE --key FILE"), std::string::npos);
  fs::remove_all(d);
}

TEST(WebServiceProcess, ServesBothPortsLimitsRequestsLogsThemAndStopsCleanly) {
  fs::path d = TempDir("websvc-proc");
  // The raw string is a piece of JSON for the service's configuration: an address may send 10
  // requests at once and gets 5 more per second.
  testsupport::WebServiceProcess svc(WEB_SERVICE_BIN, d, R"("ratePerSecond": 5, "rateBurst": 10)");
  ASSERT_TRUE(svc.ready()) << svc.Log();
  engine::http::Options o;
  // The service signed its own certificate, which no system store knows. Without this option the
  // HTTPS requests below would fail at the certificate check.
  o.caFile = svc.caFile().string();
  HttpSystem http(o);
  auto check = http.PostForm(svc.https() + "/MoxIndex.php", Form().Add("command", "\xD1\x81heckInternetConnect"));
  auto plain = http.PostForm(svc.http() + "/myAds/sendClickAds.php", Form().Add("command", "internetConnect"));
  // The 10000-byte value is over the body limit, and the answer is 413 from the service, not a
  // broken connection.
  auto huge = http.PostForm(svc.https() + "/MoxIndex.php", Form().Add("command", std::string(10000, 'x')));
  ASSERT_TRUE(Pump(http, {check, plain, huge}));
  EXPECT_EQ(check->text(), "online") << check->error();
  EXPECT_EQ(plain->text(), "online") << plain->error();
  EXPECT_TRUE(huge->isHttpError());
  EXPECT_EQ(huge->responseCode(), 413);

  // The burst of 10 is spent (3 above); a quick run of 20 more meets the limit.
  std::vector<std::shared_ptr<Request>> flood;
  for (int i = 0; i < 20; ++i) flood.push_back(http.PostForm(svc.http() + "/MoxIndex.php", Form().Add("command", "getUserCount")));
  ASSERT_TRUE(Pump(http, flood));
  int limited = 0;
  for (auto& r : flood) limited += r->responseCode() == 429;
  // The exact number depends on timing. With 7 requests left and 5 coming back per second, all 20
  // would pass only if the run took about (20 - 7) / 5 = 2.6 seconds.
  EXPECT_GT(limited, 0);

  // Stopping comes before reading the log, since the "stopped" line is written on the way out.
  // Exit code 0 is what makes the stop a clean one.
  EXPECT_EQ(svc.Stop(), 0);
  std::string log = svc.Log();
  EXPECT_NE(log.find("POST /MoxIndex.php \xD1\x81heckInternetConnect 200"), std::string::npos) << log;
  EXPECT_NE(log.find(" 413 "), std::string::npos) << log;
  EXPECT_NE(log.find(" 429 "), std::string::npos) << log;
  EXPECT_NE(log.find("web-service: stopped"), std::string::npos) << log;
  // The oversized request was the one carrying a long run of x, so a hundred of them in the log
  // would mean that its body was written there.
  EXPECT_EQ(log.find(std::string(100, 'x')), std::string::npos);  // no body reaches the log
  fs::remove_all(d);
}

TEST(WebServiceProcess, RefusesToStartOnAPortInUse) {
  fs::path d = TempDir("websvc-busy");
  testsupport::WebServiceProcess first(WEB_SERVICE_BIN, d / "a");
  ASSERT_TRUE(first.ready());
  // If the second service did start, it would run on and hang the test. timeout ends it after 20
  // seconds and then exits with 124, which the check for 1 tells apart from a refusal.
  std::string cmd = "timeout 20 " + std::string(WEB_SERVICE_BIN) + " --data-dir " + (d / "b").string() + " --https-port " +
                    std::to_string(first.httpsPort()) + " --http-port 0 2>" + (d / "b.log").string();
  int rc = std::system(cmd.c_str());
  // system gives a wait status and not the exit code itself, so it is taken apart first: a normal
  // exit, then the code.
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
  fs::remove_all(d);
}

}  // namespace
