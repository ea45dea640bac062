// The web service's settings file: a number that does not fit its setting exactly is refused with
// the file named, and a refused file changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/web-service/service_config.h"

namespace {

namespace fs = std::filesystem;

struct ConfigCase {
  const char* text;
  bool ok;
};

TEST(ServiceConfigFile, NumbersMustFitTheirSettingExactly) {
  const fs::path file = fs::temp_directory_path() / ("service-config-" + std::to_string(::getpid()) + ".json");
  const ConfigCase cases[] = {
      {R"({"httpsPort": 0, "httpPort": 8081, "maxBodyBytes": 4096, "ratePerSecond": 2.5})", true},
      {R"({"httpsPort": 1.5})", false},
      {R"({"httpsPort": 2e64})", false},
      {R"({"httpsPort": 4294975739})", false},  // 2^32 + 8443 would wrap to 8443
      {R"({"maxBodyBytes": -1})", false},       // would be the largest byte count there is
      {R"({"threads": "8"})", false},
      {R"({"servers": [{"name": "A", "address": "10.0.0.1", "port": 4294967319, "version": "1.0"}]})", false},
      {R"({"promotions": [{"numberLine": 1e300, "number": 1}]})", false},
  };
  for (const ConfigCase& c : cases) {
    std::ofstream(file) << c.text;
    websvc::ServiceConfig config, defaults;
    std::string why;
    EXPECT_EQ(websvc::LoadConfigFile(file, &config, &why), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(config.httpsPort, 0);
      EXPECT_EQ(config.httpPort, 8081);
      EXPECT_EQ(config.maxBodyBytes, 4096u);
      EXPECT_EQ(config.ratePerSecond, 2.5);
    } else {
      EXPECT_NE(why.find(file.string()), std::string::npos) << c.text << ": " << why;
      EXPECT_EQ(config.httpsPort, defaults.httpsPort) << c.text;
      EXPECT_EQ(config.maxBodyBytes, defaults.maxBodyBytes) << c.text;
      EXPECT_EQ(config.servers.size(), defaults.servers.size()) << c.text;
    }
  }
  fs::remove(file);
}

}  // namespace
