/*
 * Runs an HTTPS and a plain HTTP server, either of which may be off, over one shared store, set of
 * routes and rate limiter. A request passes the pre-routing hook, which notes the time and asks
 * the limiter, then a handler that copies the ServiceRoutes reply, then the logger, which counts
 * it and writes its line; a thread-local record carries the time and command between them. Start
 * builds the shared parts first, binds the ports next and starts the listening threads last. Stop
 * ends the threads before it frees what they use.
 */
#include "apps/web-service/web_service.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "apps/web-service/rate_limiter.h"
#include "apps/web-service/service_routes.h"
#include "apps/web-service/service_store.h"
#include "apps/web-service/tls_cert.h"
#include "engine/metrics/metrics_text.h"

namespace websvc {

namespace {

// What the log line of the request this thread is serving needs. A request thread serves one
// request at a time, from the pre-routing hook to the logger.
struct InFlight {
  // The zero time means the pre-routing hook has not run for this request; Log then prints "-" for
  // the duration.
  std::chrono::steady_clock::time_point start{};
  std::string command;
};
thread_local InFlight tlsInFlight;

std::string UtcStamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t s = std::chrono::system_clock::to_time_t(now);
  // Taken from the same `now` as the seconds, so the two cannot disagree: 1234 ms after the epoch
  // gives second 1 here and 234 ms.
  long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

// The path as logged: printable ASCII only, cut short, no query.
std::string LoggedPath(const std::string& path) {
  // A space becomes '?' too, which keeps the path one field of the log line: "/a b" is logged as
  // "/a?b". Bytes from 0x80 up fail one of the two comparisons whether char is signed or not.
  std::string out;
  for (char c : path.substr(0, 80)) out += (c > 0x20 && c < 0x7f) ? c : '?';
  return out;
}

}  // namespace

struct WebService::Impl {
  ServiceConfig config;
  std::unique_ptr<ServiceStore> store;
  std::unique_ptr<ServiceRoutes> routes;
  std::unique_ptr<RateLimiter> limiter;
  std::unique_ptr<httplib::SSLServer> tls;
  std::unique_ptr<httplib::Server> plain;
  std::thread tlsThread, plainThread;
  int tlsPort = 0, plainPort = 0;
  std::mutex logMutex;
  // Requests by (command, status). Commands are the served ones or "-", statuses the few the
  // service gives: the table stays small whatever clients send.
  mutable std::mutex countMutex;
  std::map<std::pair<std::string, int>, uint64_t> requests;

  void Setup(httplib::Server& s) {
    int threads = config.threads;
    // Called once for each server, so each gets a pool of its own: with threads at 64 and both
    // ports on, up to 128 requests run at once. The server owns and deletes the pool.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // The library's default also sets SO_REUSEPORT, which lets a second service share the port
    // unnoticed; a port that is taken must fail the start instead.
    s.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Replies are small: without this, Nagle's wait for the client's delayed ACK adds ~40 ms to each.
    s.set_tcp_nodelay(true);
    s.set_payload_max_length(config.maxBodyBytes);
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(2);  // also bounds how long a stop waits for idle connections
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      tlsInFlight.start = std::chrono::steady_clock::now();
      // A keep-alive thread serves many requests; a command left from the one before would be
      // logged for a request refused here.
      tlsInFlight.command.clear();
      // Handled ends the request with an empty 429 before routing. The logger still runs, so it is
      // counted under "-".
      if (!limiter->Allow(req.remote_addr)) {
        res.status = 429;
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Takes every POST path, so that an unknown script gets the answer of ServiceRoutes and not
    // the library's own 404.
    s.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      Reply r = routes->Post(req.path, req.body, req.remote_addr);
      tlsInFlight.command = r.command;
      res.status = r.status;
      res.set_content(r.body, r.contentType.c_str());
    });
    // The pattern must match the whole path, so no other GET gets as far as the routes. No command
    // is noted here: pictures are logged and counted under "-".
    s.Get(R"(/myAds/AdsBaner_[0-9]+\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      Reply r = routes->Get(req.path);
      res.status = r.status;
      if (r.status == 200) res.set_content(r.body, r.contentType.c_str());
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      {
        // Held for the count alone; a slow write to stderr in Log must not hold up MetricsPage.
        std::lock_guard<std::mutex> lock(countMutex);
        ++requests[{tlsInFlight.command.empty() ? std::string("-") : tlsInFlight.command, res.status}];
      }
      if (config.logRequests) Log(req, res);
      tlsInFlight = InFlight{};
    });
  }

  void Log(const httplib::Request& req, const httplib::Response& res) {
    char ms[32] = "-";
    if (tlsInFlight.start != std::chrono::steady_clock::time_point{}) {
      double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tlsInFlight.start).count();
      std::snprintf(ms, sizeof ms, "%.2fms", d);
    }
    std::string line = UtcStamp() + " " + req.remote_addr + " " + req.method.substr(0, 8) + " " + LoggedPath(req.path) +
                       " " + (tlsInFlight.command.empty() ? std::string("-") : tlsInFlight.command) + " " +
                       std::to_string(res.status) + " " + std::to_string(res.body.size()) + "B " + ms + "\n";
    tlsInFlight = InFlight{};
    // The line is complete before the lock is taken, and goes out in one write, so lines of
    // different threads do not mix.
    std::lock_guard<std::mutex> lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
};

WebService::WebService(ServiceConfig config) : impl_(std::make_unique<Impl>()) { impl_->config = std::move(config); }

// Destroying a std::thread that is still joinable ends the program, so the threads are joined here
// if the owner did not call Stop.
WebService::~WebService() { Stop(); }

const ServiceConfig& WebService::config() const { return impl_->config; }

std::string WebService::MetricsPage() const {
  engine::metrics::MetricsText page;
  page.Family("opencity_web_requests_total", "counter", "Requests served, by command and status");
  // Request threads add to the table while the page is built. An entry {"-", 429} with count 3
  // becomes a sample with those two labels and the value 3.
  std::lock_guard<std::mutex> lock(impl_->countMutex);
  for (const auto& [key, n] : impl_->requests) {
    const std::string status = std::to_string(key.second);
    page.Sample("opencity_web_requests_total", {{"command", key.first}, {"status", status}}, static_cast<double>(n));
  }
  return page.Take();
}
int WebService::httpsPort() const { return impl_->tlsPort; }
int WebService::httpPort() const { return impl_->plainPort; }

bool WebService::Start(std::string* why) {
  Impl& m = *impl_;
  ServiceConfig& c = m.config;
  // Each failure goes through Stop, which undoes whatever was set up so far: if the HTTP port is
  // taken, the HTTPS port already bound is released.
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    Stop();
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(c.dataDir, ec);
  std::filesystem::create_directories(c.dataDir / "myAds", ec);
  std::string err;
  m.store = ServiceStore::Open(c.dataDir / "web-service.sqlite", &err);
  if (!m.store) return fail(err);
  m.routes = std::make_unique<ServiceRoutes>(c, *m.store);
  m.limiter = std::make_unique<RateLimiter>(c.ratePerSecond, c.rateBurst);

  if (c.httpsPort > 0) {
    if (c.certFile.empty() != c.keyFile.empty()) return fail("--cert and --key go together");
    if (c.certFile.empty()) {
      // The paths are stored in the config itself, so config() shows the generated pair after the
      // start.
      c.certFile = c.dataDir / "self-signed-cert.pem";
      c.keyFile = c.dataDir / "self-signed-key.pem";
      if (!MakeSelfSignedCertificate(c.certFile, c.keyFile, 30, &err)) return fail("self-signed certificate: " + err);
      std::fprintf(stderr, "web-service: no certificate configured; made a self-signed one for 127.0.0.1: %s\n",
                   c.certFile.c_str());
    }
    m.tls = std::make_unique<httplib::SSLServer>(c.certFile.c_str(), c.keyFile.c_str());
    // The constructor does not throw for an unreadable or mismatched pair; is_valid() is where
    // that shows.
    if (!m.tls->is_valid()) return fail("cannot use the certificate " + c.certFile.string() + " and key " + c.keyFile.string());
    m.Setup(*m.tls);
    if (!m.tls->bind_to_port(c.bindAddress.c_str(), c.httpsPort)) {
      return fail("cannot listen on " + c.bindAddress + ":" + std::to_string(c.httpsPort) + " (HTTPS)");
    }
    m.tlsPort = c.httpsPort;
  }
  if (c.httpPort > 0) {
    m.plain = std::make_unique<httplib::Server>();
    m.Setup(*m.plain);
    if (!m.plain->bind_to_port(c.bindAddress.c_str(), c.httpPort)) {
      return fail("cannot listen on " + c.bindAddress + ":" + std::to_string(c.httpPort) + " (HTTP)");
    }
    m.plainPort = c.httpPort;
  }
  // Both ports are bound by now, so a taken port was reported by Start itself and no thread was
  // running yet.
  if (m.tls) m.tlsThread = std::thread([&m] { m.tls->listen_after_bind(); });
  if (m.plain) m.plainThread = std::thread([&m] { m.plain->listen_after_bind(); });
  return true;
}

// The order matters: stop both servers, join the threads that run inside them, then free the
// servers, whose handlers use the routes, then the routes, which hold a reference to the store,
// and the store last. Each step tests for null or joinable or is a plain reset, so Stop also works
// after a half-finished Start, and a second call does nothing.
void WebService::Stop() {
  Impl& m = *impl_;
  if (m.tls) m.tls->stop();
  if (m.plain) m.plain->stop();
  if (m.tlsThread.joinable()) m.tlsThread.join();
  if (m.plainThread.joinable()) m.plainThread.join();
  m.tls.reset();
  m.plain.reset();
  m.routes.reset();
  m.store.reset();
}

}  // namespace websvc
