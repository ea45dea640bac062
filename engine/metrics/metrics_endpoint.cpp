/*
 * Serves a metrics page and a health check over HTTP from a background thread while the caller's
 * loop feeds both. Start registers the two handlers, binds the port and then launches the thread,
 * so a bind failure leaves no thread behind. Publish replaces the page under pageMutex and Beat
 * stores a timestamp; the handlers read just those and stallSeconds. Stop ends the loop and joins
 * the thread, and the destructor calls it, so the handlers' reference to Impl stays valid while
 * they run.
 */
#include "engine/metrics/metrics_endpoint.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/metrics/metrics_text.h"

namespace engine::metrics {

namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct MetricsEndpoint::Impl {
  double stallSeconds = 5;
  httplib::Server server;
  std::thread thread;
  std::mutex pageMutex;
  std::string page;
  // Steady-clock nanoseconds of the newest beat; 0 means there was none yet, which /healthz
  // answers with "starting".
  std::atomic<int64_t> lastBeatNs{0};
};

MetricsEndpoint::MetricsEndpoint(double stallSeconds) : impl_(std::make_unique<Impl>()) {
  // Zero, a negative number and NaN all fail the comparison and give 5 seconds.
  impl_->stallSeconds = stallSeconds > 0 ? stallSeconds : 5;
}

MetricsEndpoint::~MetricsEndpoint() { Stop(); }

bool MetricsEndpoint::Start(const std::string& bindAddress, int port, std::string* why) {
  Impl& m = *impl_;
  // Scrapes are rare and small: two request threads, short timeouts, nothing kept alive long.
  m.server.new_task_queue = [] { return new httplib::ThreadPool(2); };
  m.server.set_keep_alive_timeout(1);
  m.server.set_read_timeout(2, 0);
  m.server.set_write_timeout(2, 0);
  m.server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  m.server.Get("/metrics", [&m](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m.pageMutex);
    res.set_content(m.page, kMetricsContentType);
  });
  m.server.Get("/healthz", [&m](const httplib::Request&, httplib::Response& res) {
    // Relaxed order is enough because the timestamp stands alone: no other data is read on the
    // strength of it.
    const int64_t last = m.lastBeatNs.load(std::memory_order_relaxed);
    if (last == 0) {
      res.status = 503;
      res.set_content("starting: no frame yet\n", "text/plain");
      return;
    }
    const double ago = static_cast<double>(SteadyNs() - last) / 1e9;
    if (ago <= m.stallSeconds) {
      res.set_content("ok\n", "text/plain");
      return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "stalled: last frame %.1f s ago\n", ago);
    res.status = 503;
    res.set_content(text, "text/plain");
  });
  // Both ways of binding end in one int: the real port, or a value of 0 or less on failure.
  int bound = port == 0 ? m.server.bind_to_any_port(bindAddress) : (m.server.bind_to_port(bindAddress, port) ? port : -1);
  if (bound <= 0) {
    if (why) *why = "cannot listen for metrics on " + bindAddress + ":" + std::to_string(port);
    return false;
  }
  port_ = bound;
  m.thread = std::thread([&m] { m.server.listen_after_bind(); });
  // A stop() that comes before the loop runs is lost and the join would wait forever.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!m.server.is_running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void MetricsEndpoint::Stop() {
  Impl& m = *impl_;
  // Makes a second Stop, or one after a failed or absent Start, do nothing.
  if (!m.thread.joinable()) return;
  m.server.stop();
  m.thread.join();
}

void MetricsEndpoint::Publish(std::string page) {
  std::lock_guard<std::mutex> lock(impl_->pageMutex);
  // The swap keeps the lock short: the old page lands in the parameter and is freed after the
  // mutex is released.
  impl_->page.swap(page);
}

void MetricsEndpoint::Beat() { impl_->lastBeatNs.store(SteadyNs(), std::memory_order_relaxed); }

}  // namespace engine::metrics
