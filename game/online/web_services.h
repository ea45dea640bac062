#pragma once
// What the web service clients need of a run, one per world: the base addresses of the maker's web
// service and of the promotion service, each in its encrypted form and its plain form, and the
// online state the dump shows.
//
// The program fills the addresses from the settings ("webService.baseAddress",
// "webService.plainBaseAddress", the same under "promotionService"). Until then they are empty
// and the clients contact nothing, so a world built by a test stays off the network. The shipped
// settings point the plain forms at the encrypted address too: plain HTTP is used only where a
// setting asks for it.
#include <string>

#include "engine/core/system.h"

namespace engine {
class Settings;
class World;
}  // namespace engine

namespace game {

class WebServices : public engine::System {
 public:
  std::string webBase, webPlainBase;      // "/MoxIndex.php", "/myScripts/GameInstal.php"
  std::string promoBase, promoPlainBase;  // "/myAds/sendClickAds.php", "/myAds/AdsBaner_N.png"

  static WebServices& Of(engine::World& world);
  void Configure(const engine::Settings& settings);
  bool configured() const { return !webBase.empty(); }

  // The online state as the dump shows it (written by the clients).
  struct State {
    std::string reachable = "unknown";  // "unknown", "yes", "no": the last connectivity check
    std::string totals;                   // textTotalPlayer without colour tags
    int todayCount = -1;                  // -1 until a count came
    bool installReported = false;         // this run's install report was acknowledged
    bool activityReported = false;        // this run's daily report was acknowledged
    std::string banner = "idle";          // first-run, resting, checking, looking-up, downloading, shown,
                                          // none, closed, opened
    int bannerNumber = 0;
    std::string bannerStore;
    int playersReported = -1;             // the last count a game server sent
  } state;
};

}  // namespace game
