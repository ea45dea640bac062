// web-service-load: the web-service program under load. It starts the service on free ports of
// 127.0.0.1 (its own data folder, the per-address limit raised out of the way, request log to a
// file), then N clients, each on its own keep-alive connection, post a mix of the game's commands
// as fast as the replies come back for the given time, and prints requests per second and the
// latency percentiles. The mix per 20 requests: 6 getServersOnline, 4 getUserCount,
// 3 getUserToDay, 2 сheckInternetConnect, 1 each of setPlayersOnline, regInstal, dailyActivity,
// checkNewAds and clickAds (4 of the 20 write a row).
//
//   web-service-load [--clients 50] [--seconds 10] [--plain]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/load_args.h"
#include "tests/support/web_service_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each client walks this list in order, so 20 consecutive requests of one client hold the exact
// mix. The client loop's modulus must match the array size. Bodies are already form-encoded:
// %D1%81 is the UTF-8 of a Cyrillic letter that looks like a Latin c.
const char* kMix[20] = {
    "command=getServersOnline", "command=getUserCount", "command=getServersOnline", "command=getUserToDay",
    "command=%D1%81heckInternetConnect", "command=getServersOnline", "command=getUserCount",
    "command=setPlayersOnline&curOnline=7&port=2300&version=1.0", "command=getServersOnline", "command=getUserToDay",
    "command=regInstal&nameGame=com.plome.Drivo&dateInst=05.03.26", "command=getUserCount",
    "command=getServersOnline", "command=%D1%81heckInternetConnect",
    "command=dailyActivity&nameGame=com.plome.Drivo&dateActivity=05.03.26", "command=getUserToDay",
    "command=getServersOnline", "command=checkNewAds&numberLine=0", "command=getUserCount",
    "command=clickAds&fromGame=com.plome.Drivo&numberAdsServer=3&numberLine=0"};

// Picks the page by substring, in order: "Ads" catches both checkNewAds and clickAds, and what
// matches neither test goes to /MoxIndex.php. A command added to kMix for another page needs a
// test here.
const char* PathOf(const char* body) {
  if (std::strstr(body, "regInstal") || std::strstr(body, "dailyActivity")) return "/myScripts/GameInstal.php";
  if (std::strstr(body, "Ads")) return "/myAds/sendClickAds.php";
  return "/MoxIndex.php";
}

}  // namespace

int main(int argc, char** argv) {
  int clients = 50;
  double seconds = 10;
  bool plain = false;
  const char* usage =
      "usage: web-service-load [--clients N] [--seconds S] [--plain]\n"
      "  --clients N   client threads, 1..1000 (default 50)\n"
      "  --seconds S   measured time, 1..3600 (default 10)\n"
      "  --plain       plain HTTP instead of HTTPS\n";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string error;
    double n = 0;
    bool ok = true;
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--clients" && i + 1 < argc) {
      // A refused value leaves n, and so clients, at 0, but the ok check below returns before that
      // is used.
      ok = loadargs::ParseNumber(a, argv[++i], 1, 1000, true, n, error);
      clients = static_cast<int>(n);
    } else if (a == "--seconds" && i + 1 < argc) {
      ok = loadargs::ParseNumber(a, argv[++i], 1, 3600, false, seconds, error);
    } else if (a == "--plain") {
      plain = true;
    } else {
      // An option given last without its value also lands here, since its i + 1 test fails.
      std::fprintf(stderr, "web-service-load: unknown argument or missing value \"%s\"\n%s", a.c_str(), usage);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "web-service-load: %s\n", error.c_str());
      return 2;
    }
  }
  std::random_device rd;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("web-service-load-" + std::to_string(rd()));
  // The thread count grows with the clients, with 8 to spare: 50 clients give 58.
  testsupport::WebServiceProcess svc(WEB_SERVICE_BIN, dir,
                                     R"("ratePerSecond": 0, "threads": )" + std::to_string(clients + 8) +
                                         R"(, "servers": [{"name": "Main", "address": "127.0.0.1", "port": 23, "version": "1.0"}],
                                         "promotions": [{"numberLine": 0, "number": 3, "storeId": "com.plome.Other"}])");
  if (!svc.ready()) {
    std::fprintf(stderr, "web-service-load: the service did not start:\n%s\n", svc.Log().c_str());
    return 1;
  }
  std::atomic<bool> go{false}, stop{false};
  // One slot per client, sized before the threads start, so each thread writes its own without a
  // lock and no slot moves. The main thread reads them after the joins.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  std::vector<long> errors(static_cast<size_t>(clients), 0);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      auto cl = std::make_unique<httplib::Client>(plain ? svc.http() : svc.https());
      cl->set_tcp_nodelay(true);  // as libcurl, the game's client, does by default
      if (!plain) {
        cl->set_ca_cert_path(svc.caFile().c_str());
        cl->enable_server_certificate_verification(true);
      }
      cl->set_keep_alive(true);
      // This request is not timed: it opens the connection ahead of the window, so connection
      // setup does not show up in the latencies.
      cl->Post("/MoxIndex.php", "command=getUserCount", "application/x-www-form-urlencoded");  // handshake
      while (!go) std::this_thread::yield();
      auto& lat = latencies[static_cast<size_t>(c)];
      // Starting at c staggers the clients: client 7 begins with entry 7, client 25 with entry 5.
      // The stop flag is looked at between requests, so one in flight finishes and is still
      // counted.
      for (int n = c; !stop; ++n) {
        const char* body = kMix[n % 20];
        auto t0 = Clock::now();
        auto res = cl->Post(PathOf(body), body, "application/x-www-form-urlencoded");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // An empty res means no reply came at all. Such a request counts as an error, and its time
        // is recorded all the same.
        if (!res || res->status != 200) ++errors[static_cast<size_t>(c)];
        lat.push_back(ms);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  // Taken before the joins, so waiting for the last replies does not stretch the time the request
  // count is divided by.
  double window = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& t : threads) t.join();
  std::vector<double> all;
  long failed = 0;
  for (size_t c = 0; c < latencies.size(); ++c) {
    all.insert(all.end(), latencies[c].begin(), latencies[c].end());
    failed += errors[c];
  }
  std::sort(all.begin(), all.end());
  // Relies on the sort above. The index is p times the count, cut to a whole number and kept
  // inside the list: with 200 samples p50 reads index 100 and p99 index 198.
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))]; };
  std::printf("web-service-load: %s, %d clients, %.1f s: %zu requests, %.0f req/s, p50 %.2f ms, p99 %.2f ms, "
              "max %.2f ms, %ld not 200\n",
              plain ? "HTTP" : "HTTPS", clients, window, all.size(), static_cast<double>(all.size()) / window, pct(0.5),
              pct(0.99), all.empty() ? 0.0 : all.back(), failed);
  // The service stops before its folder is removed. Its exit code counts too: a nonzero one fails
  // the run even if every reply was a 200.
  int rc = svc.Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc == 0 && failed == 0 ? 0 : 1;
}
