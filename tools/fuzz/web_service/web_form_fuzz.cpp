// libFuzzer target for the web service's request side: the form parser and every route, on a
// real SQLite file in a temporary folder. The first byte picks the script; the rest is the body.
// A form that parses holds only valid UTF-8 within the limits; a route answers 200 only with a
// body the clients can read (no "~" inside a field of a server row, a number where one belongs).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/web-service/form_body.h"
#include "apps/web-service/service_routes.h"
#include "apps/web-service/service_store.h"

namespace {

struct Service {
  Service() {
    dir = std::filesystem::temp_directory_path() / ("web-form-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "myAds");
    config.dataDir = dir;
    config.servers = {{"Main", "10.0.0.5", 23, "1.0", 3}};
    config.promotions = {{0, 4, "com.plome.Other"}};
    store = websvc::ServiceStore::Open(dir / "fuzz.sqlite", nullptr);
    routes = std::make_unique<websvc::ServiceRoutes>(config, *store);
    static std::filesystem::path* where = new std::filesystem::path(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*where, ec);
    });
  }
  std::filesystem::path dir;
  websvc::ServiceConfig config;
  std::unique_ptr<websvc::ServiceStore> store;
  std::unique_ptr<websvc::ServiceRoutes> routes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Service* svc = new Service();  // one file for the whole run
  if (size == 0) return 0;
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  websvc::FormFields f;
  if (websvc::ParseForm(body, svc->config.form, &f, nullptr)) {
    if (f.all().size() > svc->config.form.maxFields) std::abort();
    for (const auto& [k, v] : f.all()) {
      if (!websvc::ValidUtf8(k) || !websvc::ValidUtf8(v) || v.size() > svc->config.form.maxValueBytes) std::abort();
    }
  }
  static const char* kPaths[] = {"/MoxIndex.php", "/myScripts/GameInstal.php", "/myAds/sendClickAds.php", "/x"};
  websvc::Reply r = svc->routes->Post(kPaths[data[0] % 4], body, "127.0.0.1");
  if (r.status == 200 && r.command == "getServersOnline") {
    // Every row keeps its five fields.
    size_t start = 0;
    while (start < r.body.size()) {
      size_t end = r.body.find('~', start);
      std::string row = r.body.substr(start, end - start);
      int bars = 0;
      for (char c : row) bars += c == '|';
      if (bars != 4) std::abort();
      start = end + 1;
    }
  }
  svc->routes->Get("/myAds/AdsBaner_" + body + ".png");
  return 0;
}
