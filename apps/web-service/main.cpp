// web-service: the game's web service for local and small deployments. See docs/web-service.md.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "apps/web-service/command_line.h"
#include "apps/web-service/service_config.h"
#include "apps/web-service/web_service.h"
#include "engine/metrics/metrics_endpoint.h"

int main(int argc, char** argv) {
  websvc::ServiceConfig config;
  if (int rc = websvc::ParseCommandLine(argc, argv, &config, stdout, stderr); rc >= 0) return rc;

  // Signals are taken by this thread alone (sigwait below): block them before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  websvc::WebService service(config);
  std::string why;
  if (!service.Start(&why)) {
    std::fprintf(stderr, "web-service: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(stderr, "web-service: serving %s on %s (HTTPS %d, HTTP %d), records in %s\n",
               "the game's scripts", service.config().bindAddress.c_str(), service.httpsPort(), service.httpPort(),
               service.config().dataDir.c_str());
  engine::metrics::MetricsEndpoint metrics;
  if (config.metricsPort > 0) {
    if (!metrics.Start(config.metricsBindAddress, config.metricsPort, &why)) {
      std::fprintf(stderr, "web-service: %s\n", why.c_str());
      service.Stop();
      return 1;
    }
    std::fprintf(stderr, "web-service: metrics on http://%s:%d/metrics and /healthz\n",
                 config.metricsBindAddress.c_str(), metrics.port());
  }
  // This thread waits for a stop signal; with metrics on it wakes four times a second to hand
  // over the page and show it is alive.
  int sig = 0;
  const timespec quarter{0, 250'000'000};
  for (;;) {
    if (config.metricsPort > 0) {
      metrics.Beat();
      metrics.Publish(service.MetricsPage());
      sig = sigtimedwait(&stopSignals, nullptr, &quarter);
    } else {
      sigwait(&stopSignals, &sig);
    }
    if (sig == SIGINT || sig == SIGTERM) break;
  }
  std::fprintf(stderr, "web-service: %s, stopping\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
  service.Stop();
  std::fprintf(stderr, "web-service: stopped\n");
  return 0;
}
