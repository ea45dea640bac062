#pragma once
// MetricsEndpoint: the HTTP side of a server's metrics, on a thread of its own.
//
//   GET /metrics  the page last given to Publish (Prometheus text format)
//   GET /healthz  200 "ok" while Beat() came within stallSeconds, else 503 saying how long ago
//                 (also 503 before the first beat)
//
// The program's main loop owns every value it reports: it builds the page itself and hands it
// over with Publish, and calls Beat() once per frame. The HTTP thread touches nothing but the
// page (under a mutex) and the time of the last beat (an atomic), so it never sees a scene object.
// Bound to 127.0.0.1 unless told otherwise; nothing else is served (404).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine::metrics {

class MetricsEndpoint {
 public:
  explicit MetricsEndpoint(double stallSeconds = 5);
  ~MetricsEndpoint();
  MetricsEndpoint(const MetricsEndpoint&) = delete;
  MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

  // Binds address:port (0 picks a free port) and starts serving. False (and *why) when the
  // address cannot be bound; nothing runs then.
  bool Start(const std::string& bindAddress, int port, std::string* why);
  void Stop();
  int port() const { return port_; }

  // Main thread.
  void Publish(std::string page);
  void Beat();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace engine::metrics
