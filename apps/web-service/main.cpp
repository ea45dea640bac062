// web-service: the game's web service for local and small deployments. See docs/web-service.md.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/web-service/service_config.h"
#include "apps/web-service/web_service.h"

int main(int argc, char** argv) {
  // Looks for help before the real parse, so it is answered even when other arguments are wrong.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(websvc::HelpText().c_str(), stdout);
      return 0;
    }
  }
  CLI::App cli("web-service", "web-service");
  // Removes CLI11's own help option, since the loop above answers with HelpText.
  cli.set_help_flag();
  std::string dataDir, cert, key, configFile, bind;
  // -1 stands for "not given", because 0 is a real choice that turns the port off. The range
  // checks keep a user from entering -1.
  int httpsPort = -1, httpPort = -1;
  cli.add_option("--data-dir", dataDir);
  cli.add_option("--https-port", httpsPort)->check(CLI::Range(0, 65535));
  cli.add_option("--http-port", httpPort)->check(CLI::Range(0, 65535));
  cli.add_option("--cert", cert);
  cli.add_option("--key", key);
  cli.add_option("--bind", bind);
  cli.add_option("--config", configFile);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "web-service: %s (see --help)\n", e.what());
    return 2;
  }

  // Defaults come first, then the file, then the options that were given, so a later source wins.
  websvc::ServiceConfig config;
  std::string why;
  if (!configFile.empty() && !websvc::LoadConfigFile(configFile, &config, &why)) {
    std::fprintf(stderr, "web-service: %s\n", why.c_str());
    return 2;
  }
  if (!dataDir.empty()) config.dataDir = dataDir;
  if (httpsPort >= 0) config.httpsPort = httpsPort;
  if (httpPort >= 0) config.httpPort = httpPort;
  if (!cert.empty()) config.certFile = cert;
  if (!key.empty()) config.keyFile = key;
  if (!bind.empty()) config.bindAddress = bind;

  // Signals are taken by this thread alone (sigwait below): block them before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so it must be set before Start. A Ctrl-C during startup stays
  // pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A write to a connection the client has closed then returns an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  websvc::WebService service(config);
  // A failed start exits with 1; a bad command line or settings file exits with 2.
  if (!service.Start(&why)) {
    std::fprintf(stderr, "web-service: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(stderr, "web-service: serving %s on %s (HTTPS %d, HTTP %d), records in %s\n",
               "the game's scripts", service.config().bindAddress.c_str(), service.httpsPort(), service.httpPort(),
               service.config().dataDir.c_str());
  int sig = 0;
  // The main thread sleeps here while the service works, then runs Stop as ordinary code, outside
  // any signal handler.
  sigwait(&stopSignals, &sig);
  std::fprintf(stderr, "web-service: %s, stopping\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
  service.Stop();
  std::fprintf(stderr, "web-service: stopped\n");
  return 0;
}
