/*
 * Sets a world up for ads in two separate steps, first the network system, then the wrapper object
 * that uses it. Each step is skipped when its result already exists, so a repeated call returns
 * the live wrapper and leaves its configuration as it was.
 */
#include "game/online/ads_install.h"

#include <memory>

#include "engine/ads/ads.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "game/online/ads_overlay.h"
#include "game/online/mobile_ads_scr.h"

namespace game {

MobileAdsScr* InstallAds(engine::World& world, const engine::Settings& s) {
  if (!world.GetSystem<engine::ads::AdNetwork>()) {
    engine::ads::NetworkSettings n;
    // Each read passes the field's own starting value as the fallback, so an absent key keeps the
    // NetworkSettings default.
    n.loadDelay = s.GetFloat("ads.loadDelay", n.loadDelay);
    n.failLoads = s.GetBool("ads.failLoads", n.failLoads);
    n.failMessage = s.GetString("ads.failMessage", n.failMessage);
    n.showSeconds = s.GetFloat("ads.showSeconds", n.showSeconds);
    n.autoClose = s.GetBool("ads.autoClose", n.autoClose);
    world.AddSystem(std::make_unique<engine::ads::AdNetwork>(n));
  }
  if (MobileAdsScr* live = MobileAdsScr::AdsBuild(world)) return live;
  engine::GameObject* o = world.CreateObject("MobileAdsScr");
  world.DontDestroyOnLoad(o);
  MobileAdsScr* ads = o->AddComponent<MobileAdsScr>();
  // MobileAdsScr::Start reads the identifiers and the test flag, so they have to be in place
  // before it runs.
  ads->appId_RewardedVideo = s.GetString("ads.appId_RewardedVideo", "");
  ads->appId_Baner = s.GetString("ads.appId_Baner", "");
  ads->appId_Interstitial = s.GetString("ads.appId_Interstitial", "");
  ads->test = s.GetBool("ads.test", false);
  o->AddComponent<AdsOverlay>();
  return ads;
}

}  // namespace game
