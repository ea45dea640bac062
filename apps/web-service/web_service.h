#pragma once
// WebService: ServiceRoutes behind HTTP: cpp-httplib's SSLServer on the HTTPS port and its plain
// Server on the HTTP port, each listening on its own thread with a shared pool of request threads.
// Before a request reaches a route: the per-address rate limit (429) and the body size limit
// (413). After it: one log line with the time, client address, method, path, command, status,
// reply size and duration. Bodies and field values are never logged. Every request is counted by
// command and status for the metrics page.
#include <memory>
#include <string>

#include "apps/web-service/service_config.h"

namespace websvc {

class WebService {
 public:
  explicit WebService(ServiceConfig config);
  ~WebService();
  // Opens the records, makes a certificate when none is configured, binds both ports and starts
  // serving. False (and *why) when any of it fails; nothing keeps running then.
  bool Start(std::string* why);
  // Stops listening, lets requests in progress end, and closes the records.
  void Stop();
  int httpsPort() const;  // the bound ports (useful when 0 was... configured off: 0)
  int httpPort() const;
  const ServiceConfig& config() const;
  // The metrics page (Prometheus text): requests by command and status. Safe from any thread.
  std::string MetricsPage() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace websvc
