// What an operator sees of real server processes: the metrics page and health check of a
// dedicated server with real clients, of the master server and of the web service, and the calls
// a dedicated server makes to the fleet agent (a recording stand-in for the Agones SDK sidecar).
#include <gtest/gtest.h>

#include <httplib.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "game_session.h"
#include "tests/game/lobby/master_server_process.h"
#include "tests/support/free_tcp_port.h"
#include "tests/support/http_scrape.h"
#include "tests/support/web_service_process.h"

namespace itest {
namespace {

using testsupport::HttpGet;
using testsupport::HttpReply;
using testsupport::MetricValue;

// Polls every 50 ms on the steady clock, so a change of the system time does not alter the limit.
// The last call after the deadline catches a condition that came true during the final sleep; with
// 0 seconds the condition is still tested once. A slow condition can overrun the limit, because
// the time is looked at only between calls.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A sample that is not on the page gives -1, which keeps it apart from a counter that is present
// and 0.
double Metric(int port, const std::string& sample) {
  return MetricValue(HttpGet(port, "/metrics").body, sample).value_or(-1);
}

// The server and the clients get run times of 90 s and 60 s, longer than the steps should need, so
// that the players stay online while the page is read and the stall is provoked. stallSeconds is
// set to 1 so that the halted loop is reported soon.
TEST(ServerOps, MetricsShowTwoPlayersAndTrafficAndHealthTurns503WhileTheLoopStalls) {
  GameSession s;
  s.Configure({{"metrics", {{"stallSeconds", 1.0}}}});
  const int mport = testsupport::FreeTcpPort();
  const std::string pauseFile = (s.dir() / "pause").string();
  pid_t server = s.StartServer(90, {}, "--metrics-port " + std::to_string(mport) + " --test-pause-file " + pauseFile);
  ASSERT_TRUE(WaitFor([&] { return HttpGet(mport, "/healthz").status == 200; }, 30)) << s.Log(server);
  s.StartClient("Red", {}, 60);
  s.StartClient("Blue", {}, 60);

  ASSERT_TRUE(WaitFor([&] { return Metric(mport, "opencity_players_online") == 2; }, 40))
      << HttpGet(mport, "/metrics").body << s.Log(server);
  // The page is fetched once and kept, so the values compared with each other below come from the
  // same moment.
  const std::string page = HttpGet(mport, "/metrics").body;
  EXPECT_EQ(MetricValue(page, "opencity_net_connections").value_or(-1), 2) << page;
  // The fallback is chosen so that an absent sample fails: 0 where the value must be greater than
  // 0, and -1 where it must equal a number or reach another quantile.
  EXPECT_GT(MetricValue(page, "opencity_net_sent_bytes_total").value_or(0), 0) << page;
  EXPECT_GT(MetricValue(page, "opencity_net_sent_datagrams_total").value_or(0), 0) << page;
  EXPECT_GT(MetricValue(page, "opencity_net_received_bytes_total").value_or(0), 0) << page;
  EXPECT_GT(MetricValue(page, "opencity_frame_cpu_milliseconds{quantile=\"0.5\"}").value_or(0), 0) << page;
  EXPECT_GE(MetricValue(page, "opencity_frame_cpu_milliseconds{quantile=\"0.99\"}").value_or(-1),
            MetricValue(page, "opencity_frame_cpu_milliseconds{quantile=\"0.5\"}").value_or(0))
      << page;
  // These counters must be on the page with the value 0 before anything was refused or dropped; an
  // absent one reads as -1 and fails.
  for (const char* sample : {"opencity_net_refused_connections_total{reason=\"per_address_cap\"}",
                             "opencity_net_refused_connections_total{reason=\"no_handshake\"}",
                             "opencity_net_refused_connections_total{reason=\"server_full\"}",
                             "opencity_net_dropped_messages_total{kind=\"malformed\"}"}) {
    EXPECT_EQ(MetricValue(page, sample).value_or(-1), 0) << sample << "\n" << page;
  }
  EXPECT_EQ(HttpGet(mport, "/healthz").status, 200);

  // The loop halts while the file exists: the endpoint's own thread still answers, with 503.
  std::ofstream(pauseFile) << "halt";
  HttpReply stalled;
  // The reply is stored inside the condition, so the body checked next belongs to the very answer
  // that carried the 503.
  ASSERT_TRUE(WaitFor([&] { return (stalled = HttpGet(mport, "/healthz")).status == 503; }, 20));
  EXPECT_NE(stalled.body.find("stalled"), std::string::npos) << stalled.body;
  std::filesystem::remove(pauseFile);
  EXPECT_TRUE(WaitFor([&] { return HttpGet(mport, "/healthz").status == 200; }, 20));

  s.Signal(server, SIGTERM);
  ASSERT_TRUE(s.Wait(server, 30));
  EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);
}

// Both servers run in the same session, one after the other. 70000 lies above 65535, the highest
// TCP port, and has to end the program with code 2 and a message that names the option.
TEST(ServerOps, MetricsAreOffByDefaultAndABadMetricsPortIsRefused) {
  GameSession s;
  pid_t server = s.StartServer(2);
  ASSERT_TRUE(s.Wait(server, 30));
  EXPECT_EQ(s.ExitCode(server), 0);
  EXPECT_EQ(s.Log(server).find("metrics on"), std::string::npos) << s.Log(server);
  pid_t bad = s.StartServer(2, {}, "--metrics-port 70000");
  ASSERT_TRUE(s.Wait(bad, 30));
  EXPECT_EQ(s.ExitCode(bad), 2);
  EXPECT_NE(s.Log(bad).find("--metrics-port must be from 0"), std::string::npos) << s.Log(bad);
}

// The master is given port 0 and so gets a free one from the system; the real number is known only
// from its output. That is why the condition calls Read() on each round before it looks at Port(),
// and why the game server is started only afterwards.
TEST(ServerOps, MasterServerMetricsCountTheRegisteredHostAndItsReplies) {
  game::test::MasterServerProcess master;
  const int mport = testsupport::FreeTcpPort();
  ASSERT_TRUE(master.Start({MASTER_SERVER_BIN, "--port", "0", "--bind", "127.0.0.1", "--metrics-port",
                            std::to_string(mport)}));
  ASSERT_TRUE(WaitFor([&] {
    master.Read();
    return master.Port() != 0;
  }, 10)) << master.Output();
  ASSERT_TRUE(WaitFor([&] { return HttpGet(mport, "/healthz").status == 200; }, 20)) << master.Output();

  GameSession s;
  pid_t server = s.StartServer(60, {}, "--auto-register --master 127.0.0.1:" + std::to_string(master.Port()));
  EXPECT_TRUE(WaitFor([&] { return Metric(mport, "opencity_master_hosts") == 1; }, 40))
      << HttpGet(mport, "/metrics").body << s.Log(server);
  const std::string page = HttpGet(mport, "/metrics").body;
  EXPECT_EQ(MetricValue(page, "opencity_master_listening").value_or(-1), 1) << page;
  EXPECT_GE(MetricValue(page, "opencity_master_registrations_total{outcome=\"accepted\"}").value_or(0), 1) << page;
  EXPECT_GE(MetricValue(page, "opencity_master_replies_total{kind=\"address\"}").value_or(0), 1) << page;
  EXPECT_GT(MetricValue(page, "opencity_master_net_received_bytes_total").value_or(0), 0) << page;
  EXPECT_GT(MetricValue(page, "opencity_master_net_sent_bytes_total").value_or(0), 0) << page;
  // The registered game server is still connected at this point, so this has to be read before it
  // is stopped.
  EXPECT_EQ(MetricValue(page, "opencity_master_net_connections").value_or(-1), 1) << page;
  s.Signal(server, SIGTERM);
  EXPECT_TRUE(s.Wait(server, 30));
  master.Signal(SIGTERM);
  EXPECT_EQ(master.WaitExit(20000), 0) << master.Output();
}

// The folder name contains the process id, so test processes running at the same time do not share
// data. The inner block ends the service object before its folder is deleted.
TEST(ServerOps, WebServiceMetricsCountRequestsByCommandAndStatus) {
  const auto dir = std::filesystem::temp_directory_path() / ("server-ops-web-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const int mport = testsupport::FreeTcpPort();
  {
    testsupport::WebServiceProcess svc(WEB_SERVICE_BIN, dir, "", "--metrics-port " + std::to_string(mport));
    ASSERT_TRUE(svc.ready()) << svc.Log();
    ASSERT_TRUE(WaitFor([&] { return HttpGet(mport, "/healthz").status == 200; }, 20)) << svc.Log();
    httplib::Client web("127.0.0.1", svc.httpPort());
    // A Post result is true as soon as any reply arrived, whatever its status. The request without
    // a command below therefore passes its ASSERT too, and its 400 is checked through the metrics.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(web.Post("/MoxIndex.php", "command=getUserCount", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(web.Post("/MoxIndex.php", "nothing=here", "application/x-www-form-urlencoded"));
    const std::string ok = "opencity_web_requests_total{command=\"getUserCount\",status=\"200\"}";
    EXPECT_TRUE(WaitFor([&] { return Metric(mport, ok) == 3; }, 20)) << HttpGet(mport, "/metrics").body;
    // A request without a command is counted under the label "-".
    EXPECT_EQ(Metric(mport, "opencity_web_requests_total{command=\"-\",status=\"400\"}"), 1)
        << HttpGet(mport, "/metrics").body;
    EXPECT_EQ(svc.Stop(), 0) << svc.Log();
  }
  std::filesystem::remove_all(dir);
}

// The Agones SDK sidecar's REST gateway as far as a game server uses it: every call is recorded.
// On a given port (0: a free one).
class AgentStandIn {
 public:
  // The port is bound before the thread starts, so it is known when the constructor returns. If
  // binding fails, port_ is not positive and no thread is started, so callers have to check port()
  // first. The wait for is_running() matters for the destructor, since stop() has no effect on a
  // server that is not running yet.
  explicit AgentStandIn(int port = 0) {
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the HTTP server's threads while the test reads the list, so both sides
      // take the mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back({req.path, req.body, req.get_header_value("Content-Type")});
      res.set_content(req.path.rfind("/alpha/", 0) == 0 ? "{\"bool\":true}" : "{}", "application/json");
    });
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() has to come before join(), because the thread stays in listen_after_bind() until then.
  // Joining here also ensures that no handler uses the mutex or the list after they are destroyed.
  ~AgentStandIn() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  struct Call {
    std::string path, body, contentType;
  };
  int port() const { return port_; }
  // Returns a copy made under the lock, so a caller can walk through it while further calls are
  // being recorded.
  std::vector<Call> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Takes no lock itself, because calls() does and a std::mutex must not be locked twice by the
  // same thread.
  int Count(const std::string& path) {
    int n = 0;
    for (const Call& c : calls()) n += c.path == path;
    return n;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Call> calls_;
  int port_ = 0;
};

// The agent is declared before the session, so it is destroyed after it. Red leaves by itself
// after 4 s, and the test waits for that disconnect before sending SIGTERM, so the disconnect
// comes from the player and not from the shutdown.
TEST(ServerOps, AgonesAgentHearsReadyHealthPlayerConnectAndDisconnectThenShutdownInOrder) {
  AgentStandIn agent;
  ASSERT_GT(agent.port(), 0);
  GameSession s;
  s.Configure({{"agones", {{"enabled", true}, {"port", agent.port()}, {"healthSeconds", 0.5}}}});
  pid_t server = s.StartServer(90);
  ASSERT_TRUE(WaitFor([&] { return agent.Count("/ready") == 1; }, 30)) << s.Log(server);
  pid_t red = s.StartClient("Red", {}, 4);
  ASSERT_TRUE(s.Wait(red, 40));
  ASSERT_TRUE(WaitFor([&] { return agent.Count("/alpha/player/disconnect") == 1; }, 30)) << s.Log(server);
  ASSERT_TRUE(WaitFor([&] { return agent.Count("/health") >= 3; }, 30));
  s.Signal(server, SIGTERM);
  ASSERT_TRUE(s.Wait(server, 30));
  EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);

  // Copied after the server has exited, so the list is final.
  std::vector<AgentStandIn::Call> calls = agent.calls();
  ASSERT_FALSE(calls.empty());
  std::vector<std::string> order;  // the calls with repeated health pings folded into one
  for (const auto& c : calls) {
    EXPECT_EQ(c.contentType, "application/json") << c.path;
    // For example /ready, /health, /health, /alpha/player/connect, /health becomes /ready,
    // /health, /alpha/player/connect, /health. Only neighbouring pings are merged, so the order of
    // the other calls is kept.
    if (order.empty() || !(c.path == "/health" && order.back() == "/health")) order.push_back(c.path);
  }
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(order.front(), "/ready");
  EXPECT_EQ(order.back(), "/shutdown");
  // Gives the index of the first occurrence, or order.size() for a path that was not called. A
  // missing path on the right of a "less than" would thus pass, which is why the connect,
  // disconnect, health and shutdown calls are also counted.
  auto at = [&](const std::string& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
  EXPECT_LT(at("/ready"), at("/health"));
  EXPECT_LT(at("/alpha/player/connect"), at("/alpha/player/disconnect"));
  EXPECT_LT(at("/alpha/player/disconnect"), at("/shutdown"));
  int pings = 0;
  std::string connected, disconnected;
  for (const auto& c : calls) {
    pings += c.path == "/health";
    if (c.path == "/alpha/player/connect") connected = c.body;
    if (c.path == "/alpha/player/disconnect") disconnected = c.body;
  }
  EXPECT_GE(pings, 3) << "periodic health pings";
  EXPECT_NE(connected.find("\"playerID\""), std::string::npos) << connected;
  EXPECT_EQ(connected, disconnected) << "the same player leaves that came";
  EXPECT_EQ(agent.Count("/alpha/player/connect"), 1);
  EXPECT_EQ(agent.Count("/shutdown"), 1);
}

TEST(ServerOps, AnAgentThatStartsAfterTheServerStillHearsReady) {
  const int port = testsupport::FreeTcpPort();
  GameSession s;
  s.Configure({{"agones", {{"enabled", true}, {"port", port}, {"healthSeconds", 0.5}}}});
  pid_t server = s.StartServer(90);
  // The server listens at once; its first calls find nobody and are tried again every second.
  ASSERT_TRUE(WaitFor([&] { return s.Log(server).find("listening on port") != std::string::npos; }, 30))
      << s.Log(server);
  // 1.5 s is longer than the one-second retry interval, so the server has gone through a failed
  // try before the agent appears.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  AgentStandIn agent(port);
  ASSERT_EQ(agent.port(), port);
  ASSERT_TRUE(WaitFor([&] { return agent.Count("/ready") == 1; }, 30)) << s.Log(server);
  EXPECT_TRUE(WaitFor([&] { return agent.Count("/health") >= 1; }, 30));
  // Health pings are due every 0.5 s, yet none may reach the agent before the delayed ready call.
  EXPECT_EQ(agent.calls().front().path, "/ready");
  s.Signal(server, SIGTERM);
  ASSERT_TRUE(s.Wait(server, 30));
  EXPECT_EQ(s.ExitCode(server), 0) << s.Log(server);
  EXPECT_EQ(agent.Count("/shutdown"), 1);
}

}  // namespace
}  // namespace itest
