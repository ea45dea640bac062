#pragma once
// MobileAdsScr: the one wrapper around the ad network SDK (engine/ads). It creates and loads the
// banner, the interstitial and the rewarded video, builds every ad request, logs each ad event and
// turns the rewarded video's outcome into the HUD's flag (RewardedVideoFlag on the main camera's
// root: 1 closed or rewarded, 2 failed to load).
//
// Contract:
// - AdsBuild(world) is the world's live instance (set in Awake; null once it is destroyed). The
//   program keeps one on an object that survives scene loads (InstallAds). The menu and the HUD
//   reach it as their AdsLink (InterfaceLinks::Of(world).ads).
// - The SDK is the world's engine::ads::AdNetwork system. Without one the wrapper stays inert:
//   requests do nothing and show requests log that the ad is not ready.
// - Whether ads are wanted at all ("noAds") is the callers' check, not this class's.
// - Every request is built anew (CreateAdRequest): the listed test devices, keyword, gender,
//   birthday, no child-directed tag, extra "color_bg"; plus "npa" once the player has made the
//   consent choice in this world's run (SetConsentChoice, called by GDPRPolicy).
// - Event handlers run on the main thread from the ad network's frame step.
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/ads.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/ui/interface_links.h"

namespace game {

class MobileAdsScr : public engine::Component, public AdsLink {
 public:
  // The network's published test units, used instead of the configured ones when `test` is set.
  static constexpr const char* kTestRewardedVideo = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";

  std::unique_ptr<engine::ads::BannerView> bannerView;
  std::unique_ptr<engine::ads::InterstitialAd> interstitial;
  engine::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;
  std::string appId_RewardedVideo;
  std::string appId_Baner;
  std::string appId_Interstitial;
  bool test = false;

  static MobileAdsScr* AdsBuild(engine::World& world);

  void RequestBanner() override;
  void RequestInterstitial() override;
  void RequestRewardBasedVideo() override;
  void ShowInterstitial() override;
  void ShowRewardBasedVideo() override;
  void ShowBanner(bool shown) override;
  void DestroyBanner() override;

  engine::ads::AdRequest CreateAdRequest() const;
  // The consent choice of the dialog: 1 non-personalised ads, 0 personalised. Kept for the
  // world's run.
  static void SetConsentChoice(engine::World& world, int npa);
  static std::optional<int> ConsentChoice(engine::World& world);

  engine::ads::AdNetwork* network() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void AttachRewardedVideoHandlers();
  void SetHudFlag(int value);
};

}  // namespace game
