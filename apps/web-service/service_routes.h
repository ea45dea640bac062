#pragma once
// ServiceRoutes: every command of the three scripts and the banner folder, as plain functions of
// (path, body, client address) -> reply, so they are tested without sockets. WebService puts them
// behind HTTP.
//
//   /MoxIndex.php              сheckInternetConnect, getServersOnline, setPlayersOnline,
//                              getUserCount, getUserToDay
//   /myScripts/GameInstal.php  regInstal, dailyActivity
//   /myAds/sendClickAds.php    internetConnect, checkNewAds, checkLinkGame, clickAds
//   /myAds/AdsBaner_N.png      GET, the picture of language group N from DATA/myAds
//
// A form that does not parse, an unknown script or command, or a field that fails its check is
// answered 400 with an empty body, and nothing is recorded.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "apps/web-service/service_config.h"

namespace websvc {

class ServiceStore;

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  std::string command;  // for the log line; "" when the form gave none we know
};

class ServiceRoutes {
 public:
  ServiceRoutes(const ServiceConfig& config, ServiceStore& store, std::function<std::time_t()> clock = nullptr);

  Reply Post(std::string_view path, std::string_view body, const std::string& peer);
  Reply Get(std::string_view path);

  // The reply of getServersOnline at this moment.
  std::string ServerList();

 private:
  Reply MoxIndex(const std::string& command, const FormFields& form, const std::string& peer);
  Reply GameInstal(const std::string& command, const FormFields& form);
  Reply ClickAds(const std::string& command, const FormFields& form);
  std::time_t Now() const { return clock_ ? clock_() : std::time(nullptr); }

  const ServiceConfig& config_;
  ServiceStore& store_;
  std::function<std::time_t()> clock_;
};

// "dd.MM.yy" with a real month and a day the month can have.
bool ValidShortDate(const std::string& s);
// A decimal integer in [lo, hi], digits only (no sign, no spaces), at most 9 digits.
bool ParseBounded(const std::string& s, int lo, int hi, int* out);

}  // namespace websvc
