// web-service: the game's web service for local and small deployments. See docs/web-service.md.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "apps/web-service/command_line.h"
#include "apps/web-service/service_config.h"
#include "apps/web-service/web_service.h"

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
  int sig = 0;
  sigwait(&stopSignals, &sig);
  std::fprintf(stderr, "web-service: %s, stopping\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
  service.Stop();
  std::fprintf(stderr, "web-service: stopped\n");
  return 0;
}
