/*
 * Parses the options into locals, lays the settings file over the caller's config, and last copies
 * the options that were given on top. That order lets an option beat the same key in the file
 * wherever --config stands on the line.
 */
#include "apps/web-service/command_line.h"

#include <cstring>
#include <string>

#include <CLI/CLI.hpp>

namespace websvc {

int ParseCommandLine(int argc, const char* const* argv, ServiceConfig* config, std::FILE* out, std::FILE* err) {
  // Looked for before parsing, so --help wins even beside an option that would be refused.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(HelpText().c_str(), out);
      return 0;
    }
  }
  CLI::App cli("web-service", "web-service");
  cli.set_help_flag();
  std::string dataDir, cert, key, configFile, bind;
  // -1 lies outside the checked range and so means "not given"; 0 stays a real value: --http-port
  // 0 passes the test below and turns plain HTTP off.
  int httpsPort = -1, httpPort = -1, metricsPort = -1;
  cli.add_option("--data-dir", dataDir);
  cli.add_option("--https-port", httpsPort)->check(CLI::Range(0, 65535));
  cli.add_option("--http-port", httpPort)->check(CLI::Range(0, 65535));
  cli.add_option("--cert", cert);
  cli.add_option("--key", key);
  cli.add_option("--bind", bind);
  cli.add_option("--metrics-port", metricsPort)->check(CLI::Range(0, 65535));
  cli.add_option("--config", configFile);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::fprintf(err, "web-service: %s (see --help)\n", e.what());
    return 2;
  }

  std::string why;
  if (!configFile.empty() && !LoadConfigFile(configFile, config, &why)) {
    std::fprintf(err, "web-service: %s\n", why.c_str());
    return 2;
  }
  if (!dataDir.empty()) config->dataDir = dataDir;
  if (httpsPort >= 0) config->httpsPort = httpsPort;
  if (httpPort >= 0) config->httpPort = httpPort;
  if (!cert.empty()) config->certFile = cert;
  if (!key.empty()) config->keyFile = key;
  if (!bind.empty()) config->bindAddress = bind;
  if (metricsPort >= 0) config->metricsPort = metricsPort;
  return -1;
}

}  // namespace websvc
