// The HTTP client against real servers on 127.0.0.1: an HTTPS server with a certificate made for
// the test (trusted through the CA-file option, or not), and a plain one.
#include "engine/http/http.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "apps/web-service/tls_cert.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using engine::http::Form;
using engine::http::HttpSystem;
using engine::http::Options;
using engine::http::Request;

// Builds a PNG in memory with every RGBA byte set to 200. The writer hands its output to the
// callback, which appends it, so the string is complete when the call returns.
std::string SmallPng(int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4), 200);
  std::string out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
                         &out, w, h, 4, px.data(), w * 4);
  return out;
}

// One server on its own thread, stopped and joined when the fixture ends.
struct Running {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  // Binds before the thread starts, so the port is known on return, and lets the system choose it
  // so that parallel runs do not clash. The wait at the end keeps a test from connecting before
  // the server is running.
  void Start(std::unique_ptr<httplib::Server> s) {
    server = std::move(s);
    port = server->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // The thread holds a pointer to this object, so it must stay in place until the join in the
    // destructor.
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Running() {
    // Stopping comes first because the thread returns only when its listen loop ends; joining
    // before that would block forever.
    if (server) server->stop();
    if (thread.joinable()) thread.join();
  }
};

// Makes the certificates once for the suite, as they do not change, but starts both servers anew
// for each test. The two servers share the same routes, so a case can pick its scheme freely.
class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::random_device rd;
    // The random suffix keeps test runs on the same machine out of each other's directory.
    dir_ = new fs::path(fs::temp_directory_path() / ("http-test-" + std::to_string(rd())));
    ASSERT_TRUE(websvc::MakeSelfSignedCertificate(*dir_ / "cert.pem", *dir_ / "key.pem"));
    // A well-formed certificate that the server does not use, for the case where a CA file is
    // given but does not match.
    ASSERT_TRUE(websvc::MakeSelfSignedCertificate(*dir_ / "other.pem", *dir_ / "other.key"));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The overload with an error code does not throw, so a leftover file cannot bring down the
    // teardown.
    fs::remove_all(*dir_, ec);
    delete dir_;
  }

  void SetUp() override {
    auto tls = std::make_unique<httplib::SSLServer>((*dir_ / "cert.pem").c_str(), (*dir_ / "key.pem").c_str());
    ASSERT_TRUE(tls->is_valid());
    Routes(*tls);
    tls_.Start(std::move(tls));
    auto plain = std::make_unique<httplib::Server>();
    Routes(*plain);
    plain_.Start(std::move(plain));
  }

  void Routes(httplib::Server& s) {
    s.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
      std::string out;
      // The fields come back in this fixed order, whatever order they were sent in. One that was
      // not sent gives an empty value, as in "command=after;curOnline=;".
      for (const char* k : {"command", "curOnline"}) out += std::string(k) + "=" + q.get_param_value(k) + ";";
      r.set_content(out, "text/plain");
    });
    s.Post("/fail", [](const httplib::Request&, httplib::Response& r) {
      r.status = 500;
      r.set_content("oops", "text/plain");
    });
    s.Post("/huge", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(300000, 'x'), "text/plain"); });
    s.Post("/slow", [](const httplib::Request&, httplib::Response& r) {
      // Longer than the 0.5 s timeout of the error test and the 1 s limit of the cancel test; both
      // rely on that gap.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      r.set_content("late", "text/plain");
    });
    s.Get("/good.png", [](const httplib::Request&, httplib::Response& r) { r.set_content(SmallPng(8, 4), "image/png"); });
    // Claims to be a PNG in its content type, so the client has to judge the bytes themselves.
    s.Get("/bad.png", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>not a picture</html>", "image/png"); });
    // The PNG signature takes 8 bytes and the header chunk 25, so a cut at 40 leaves a readable
    // size of 64 by 64 but no complete pixel data.
    s.Get("/cut.png", [](const httplib::Request&, httplib::Response& r) { r.set_content(SmallPng(64, 64).substr(0, 40), "image/png"); });
    s.Get("/wide.png", [](const httplib::Request&, httplib::Response& r) { r.set_content(SmallPng(300, 1), "image/png"); });
  }

  Options Trusting() const {
    Options o;
    // The server's certificate is self-signed, so it serves as its own CA.
    o.caFile = (*dir_ / "cert.pem").string();
    return o;
  }
  std::string Https(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(tls_.port) + path; }
  std::string Http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(plain_.port) + path; }

  // Requests make progress visible only through Poll, so this calls it until all are done. It
  // returns false when the time runs out, which lets a hung request fail the test instead of
  // blocking it. The steady clock is not affected by changes to the system time.
  static bool Pump(HttpSystem& http, const std::vector<std::shared_ptr<Request>>& reqs, double seconds = 20) {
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

  // A static pointer because the suite-wide setup runs without a fixture object; the suite's
  // teardown deletes it.
  static fs::path* dir_;
  Running tls_, plain_;
};

fs::path* HttpTest::dir_ = nullptr;

TEST_F(HttpTest, FormPostOverTrustedTlsCarriesUtf8FieldsAndTheReply) {
  HttpSystem http(Trusting());
  Form f;
  // The first value starts with a two-byte UTF-8 character. The second escape ends at the h only
  // because h is not a hex digit; a letter from a to f there would be read as part of it.
  f.Add("command", "\xD1\x81heckInternetConnect").Add("curOnline", "12 & more");
  auto req = http.PostForm(Https("/echo"), f);
  ASSERT_TRUE(Pump(http, {req}));
  EXPECT_TRUE(req->ok()) << req->error();
  EXPECT_EQ(req->responseCode(), 200);
  EXPECT_EQ(req->text(), "command=\xD1\x81heckInternetConnect;curOnline=12 & more;");
  // Each byte outside plain ASCII is escaped on its own, a space becomes a plus sign, and the
  // ampersand in a value becomes %26 so that it does not split the field.
  EXPECT_EQ(f.Encode(), "command=%D1%81heckInternetConnect&curOnline=12+%26+more");
}

TEST_F(HttpTest, UntrustedCertificateIsANetworkErrorLoggedOncePerOrigin) {
  for (const char* ca : {"", "other.pem"}) {
    SCOPED_TRACE(ca);
    Options o;
    if (*ca) o.caFile = (*dir_ / ca).string();
    // Each pass has its own client, and each must log the failure once although the address is the
    // same, so the memory of what was logged belongs to the client.
    HttpSystem http(o);
    engine::log::Capture log;
    auto a = http.PostForm(Https("/echo?token=secret"), Form().Add("command", "x"));
    auto b = http.PostForm(Https("/echo"), Form().Add("command", "y"));
    ASSERT_TRUE(Pump(http, {a, b}));
    for (auto& r : {a, b}) {
      EXPECT_TRUE(r->isNetworkError());
      EXPECT_FALSE(r->isHttpError());
      EXPECT_TRUE(r->text().empty());
      EXPECT_NE(r->error().find("(error 60)"), std::string::npos) << r->error();
    }
    // Two requests fail, but they share scheme, host and port, so one line is logged. Their
    // different queries do not make them separate origins.
    EXPECT_EQ(log.Count("http: POST"), 1);
    EXPECT_FALSE(log.Contains("secret"));
    EXPECT_TRUE(log.Contains(Https("/echo") + " failed"));
  }
}

TEST_F(HttpTest, ErrorsOfEveryKindLeaveNoReply) {
  Options o = Trusting();
  o.timeoutSeconds = 0.5;
  // The /huge route sends 300000 bytes, far over this limit, and counts as a network error
  // although its status is fine.
  o.maxReplyBytes = 1000;
  HttpSystem http(o);
  // A network error means that no usable reply arrived; an HTTP error means that the server
  // answered with a failing status. Each case sets exactly one of the two.
  struct Case {
    std::string url;
    bool network, httpError;
  } cases[] = {
      {Https("/fail"), false, true},
      {Http("/fail"), false, true},
      {Https("/huge"), true, false},
      {Https("/slow"), true, false},
      {Https("/missing"), false, true},
      {"https://127.0.0.1:1/echo", true, false},
      {"ftp://127.0.0.1/echo", true, false},
  };
  std::vector<std::shared_ptr<Request>> reqs;
  for (auto& c : cases) reqs.push_back(http.PostForm(c.url, Form().Add("command", "x")));
  ASSERT_TRUE(Pump(http, reqs));
  for (size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(cases[i].url);
    EXPECT_EQ(reqs[i]->isNetworkError(), cases[i].network) << reqs[i]->error();
    EXPECT_EQ(reqs[i]->isHttpError(), cases[i].httpError);
    // Even /fail, whose body is "oops", must show no text, so a caller cannot take an error page
    // for a reply.
    EXPECT_TRUE(reqs[i]->text().empty());
    EXPECT_FALSE(reqs[i]->error().empty());
  }
}

TEST_F(HttpTest, PicturesDecodeAndAnythingElseIsRefused) {
  Options o;
  // The wide picture is 300 by 1, so it breaks this limit on one side only, however few pixels it
  // has.
  o.maxPictureSide = 256;
  HttpSystem http(o);
  auto good = http.GetPicture(Http("/good.png"));
  auto bad = http.GetPicture(Http("/bad.png"));
  auto cut = http.GetPicture(Http("/cut.png"));
  auto wide = http.GetPicture(Http("/wide.png"));
  ASSERT_TRUE(Pump(http, {good, bad, cut, wide}));
  ASSERT_TRUE(good->ok()) << good->error();
  ASSERT_TRUE(good->picture());
  EXPECT_EQ(good->picture()->width, 8);
  EXPECT_EQ(good->picture()->height, 4);
  EXPECT_EQ(good->picture()->rgba.size(), 8u * 4u * 4u);
  for (auto& r : {bad, cut, wide}) {
    // The server answered these without an error status, yet a picture that cannot be used is
    // reported as a network error.
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_FALSE(r->picture());
  }
}

TEST_F(HttpTest, ARequestLetGoIsCancelledAndTheQueueMovesOn) {
  Options o = Trusting();
  // With a single slot, the second request can run only if dropping the first one frees it.
  o.maxParallel = 1;
  HttpSystem http(o);
  {
    auto slow = http.PostForm(Https("/slow"), Form());
    // This poll puts the request in flight. Without it, the test would only drop a queued request
    // and not cancel a running one.
    http.Poll();
    EXPECT_EQ(http.inFlight(), 1u);
  }
  auto next = http.PostForm(Https("/echo"), Form().Add("command", "after"));
  ASSERT_TRUE(Pump(http, {next}, 1.0));  // well before the slow one would have ended
  EXPECT_EQ(next->text(), "command=after;curOnline=;");
  EXPECT_EQ(http.inFlight(), 0u);
}

TEST(HttpAddress, LogsShowNoCredentialsQueryOrFragment) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://user:pw@host.example:8443/a/b.php?k=secret#frag", "https://host.example:8443/a/b.php"},
      {"http://127.0.0.1:8080/MoxIndex.php", "http://127.0.0.1:8080/MoxIndex.php"},
      {"http://host?x=1", "http://host/"},
      {"not an address", "(address)"},
  };
  for (auto& c : cases) EXPECT_EQ(engine::http::RedactedAddress(c.in), c.out) << c.in;
}

}  // namespace
