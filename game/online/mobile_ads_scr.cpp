/*
 * Stands between the game and the world's ad network: creates ads on request, shows them once
 * loaded and passes the video's outcome to the HUD. Awake publishes the instance through
 * InterfaceLinks; Start then settles the unit identifiers and connects the video, so video
 * requests before Start do nothing. The banner and the interstitial are owned here and replaced at
 * each request, while the video belongs to the network and is only pointed at. The consent choice
 * sits in a per-world service, apart from the component.
 */
#include "game/online/mobile_ads_scr.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "game/ui/rewarded_video_flag.h"

namespace game {

namespace {

// The consent choice of one world's run.
struct AdConsent : public engine::System {
  // Empty until a choice is made, which keeps "not asked yet" distinct from the choice 0.
  std::optional<int> npa;
};

// %g drops trailing zeros, so 10.0 reads "10" where std::to_string would give "10.000000". Its
// longest finite output, such as -1.79769e+308, has 13 characters and fits the buffer.
std::string AmountText(double amount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", amount);
  return buf;
}

}  // namespace

// Static and kept in the world's service, so the choice can be stored without a live wrapper.
void MobileAdsScr::SetConsentChoice(engine::World& world, int npa) { engine::ServiceOf<AdConsent>(world).npa = npa; }
std::optional<int> MobileAdsScr::ConsentChoice(engine::World& world) { return engine::ServiceOf<AdConsent>(world).npa; }

MobileAdsScr* MobileAdsScr::AdsBuild(engine::World& world) {
  // The link is held as an AdsLink; the cast gives null both for an empty link and for one that is
  // not a MobileAdsScr.
  return dynamic_cast<MobileAdsScr*>(InterfaceLinks::Of(world).ads);
}

engine::ads::AdNetwork* MobileAdsScr::network() const { return world().GetSystem<engine::ads::AdNetwork>(); }

void MobileAdsScr::Awake() { InterfaceLinks::Of(world()).ads = this; }

void MobileAdsScr::OnDestroy() {
  InterfaceLinks& links = InterfaceLinks::Of(world());
  // Another instance may have taken the link in its own Awake; clearing it without this test would
  // cut that one off.
  if (links.ads == this) links.ads = nullptr;
}

void MobileAdsScr::ShowBanner(bool shown) {
  if (!bannerView) return;
  if (shown) {
    bannerView->Show();
  } else {
    bannerView->Hide();
  }
}

void MobileAdsScr::DestroyBanner() {
  // The pointer itself stays set until the next RequestBanner replaces the object.
  if (bannerView) bannerView->Destroy();
}

void MobileAdsScr::Start() {
  // The swap has to precede Initialize, which receives the video identifier, and it overwrites the
  // configured identifiers for all later requests.
  if (test) {
    appId_RewardedVideo = kTestRewardedVideo;
    appId_Baner = kTestBanner;
    appId_Interstitial = kTestInterstitial;
  }
  engine::ads::AdNetwork* net = network();
  if (!net) {
    engine::log::Error("MobileAdsScr: no ad network installed in this world; ads stay off");
    // rewardBasedVideo stays null on this path, and the video methods test for that.
    return;
  }
  net->Initialize(appId_RewardedVideo);
  rewardBasedVideo = &net->rewardBasedVideo();
  AttachRewardedVideoHandlers();
}

engine::ads::AdRequest MobileAdsScr::CreateAdRequest() const {
  engine::ads::AdRequest::Builder b;
  b.AddTestDevice("SIMULATOR")
      .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
      .AddKeyword("game")
      .SetGender(engine::ads::Gender::Male)
      .SetBirthday(1985, 1, 1)
      .TagForChildDirectedTreatment(false)
      .AddExtra("color_bg", "9B30FF");
  // The test is on the optional and not on its value, so a choice of 0 is sent as "0", while an
  // open choice sends no "npa" at all.
  if (auto npa = ConsentChoice(world())) b.AddExtra("npa", std::to_string(*npa));
  return b.Build();
}

void MobileAdsScr::RequestBanner() {
  engine::ads::AdNetwork* net = network();
  if (!net) return;
  if (bannerView) bannerView->Destroy();
  bannerView = std::make_unique<engine::ads::BannerView>(*net, appId_Baner, engine::ads::AdPosition::TopLeft);
  bannerView->OnAdLoaded += [] { engine::log::Info("HandleAdLoaded event received"); };
  bannerView->OnAdFailedToLoad += [](const std::string& message) {
    engine::log::Info("HandleFailedToReceiveAd event received with message: " + message);
  };
  bannerView->OnAdOpening += [] { engine::log::Info("HandleAdOpened event received"); };
  bannerView->OnAdClosed += [] { engine::log::Info("HandleAdClosed event received"); };
  bannerView->OnAdLeavingApplication += [] { engine::log::Info("HandleAdLeftApplication event received"); };
  // Loading comes last, after the handlers are attached, so no event of this load can be missed.
  bannerView->LoadAd(CreateAdRequest());
}

void MobileAdsScr::RequestInterstitial() {
  engine::ads::AdNetwork* net = network();
  if (!net) return;
  if (interstitial) interstitial->Destroy();
  interstitial = std::make_unique<engine::ads::InterstitialAd>(*net, appId_Interstitial);
  interstitial->OnAdLoaded += [] { engine::log::Info("HandleInterstitialLoaded event received"); };
  interstitial->OnAdFailedToLoad += [](const std::string& message) {
    engine::log::Info("HandleInterstitialFailedToLoad event received with message: " + message);
  };
  interstitial->OnAdOpening += [] { engine::log::Info("HandleInterstitialOpened event received"); };
  interstitial->OnAdClosed += [] { engine::log::Info("HandleInterstitialClosed event received"); };
  interstitial->OnAdLeavingApplication += [] {
    engine::log::Info("HandleInterstitialLeftApplication event received");
  };
  interstitial->LoadAd(CreateAdRequest());
}

void MobileAdsScr::RequestRewardBasedVideo() {
  if (!rewardBasedVideo) return;
  // The network has a single video object, so the unit identifier travels with each load; the
  // banner and the interstitial take theirs at construction.
  rewardBasedVideo->LoadAd(CreateAdRequest(), appId_RewardedVideo);
}

void MobileAdsScr::ShowInterstitial() {
  // An ad never requested and one still loading end in the same log line. Nothing is queued, so
  // the caller has to ask again later.
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
  } else {
    engine::log::Info("Interstitial is not ready yet");
  }
}

void MobileAdsScr::ShowRewardBasedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
    rewardBasedVideo->Show();
  } else {
    engine::log::Info("Reward based video ad is not ready yet");
  }
}

// Looks only at the components on the root object above the main camera, not at its children, and
// sets the first RewardedVideoFlag found. With no camera or no flag, the outcome is dropped
// silently.
void MobileAdsScr::SetHudFlag(int value) {
  engine::GameObject* camera = world().MainCamera();
  if (!camera) return;
  engine::GameObject* rig = camera->transform().root()->gameObject();
  for (auto& c : rig->components()) {
    if (auto* flag = dynamic_cast<RewardedVideoFlag*>(c.get())) {
      flag->successfullyShowAds = value;
      return;
    }
  }
}

// Dereferences rewardBasedVideo without a test, so it may run only once Start has set the pointer.
// Each call adds another set of handlers, so a second call would log every event twice.
void MobileAdsScr::AttachRewardedVideoHandlers() {
  // The video object belongs to the network and outlives this wrapper: handlers check that the
  // wrapper is still there, so a wrapper of an earlier world or scene never answers.
  engine::Ref<MobileAdsScr> self(this);
  engine::ads::RewardBasedVideoAd& v = *rewardBasedVideo;
  v.OnAdLoaded += [self] {
    if (self) engine::log::Info("HandleRewardBasedVideoLoaded event received");
  };
  v.OnAdFailedToLoad += [self](const std::string& message) {
    if (!self) return;
    engine::log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    self->SetHudFlag(2);
  };
  v.OnAdOpening += [self] {
    if (self) engine::log::Info("HandleRewardBasedVideoOpened event received");
  };
  v.OnAdStarted += [self] {
    if (self) engine::log::Info("HandleRewardBasedVideoStarted event received");
  };
  v.OnAdClosed += [self] {
    if (!self) return;
    engine::log::Info("HandleRewardBasedVideoClosed event received");
    self->SetHudFlag(1);
  };
  // Closed and rewarded write the same value, so the flag does not depend on which of the two
  // arrives first.
  v.OnAdRewarded += [self](const engine::ads::Reward& reward) {
    if (!self) return;
    engine::log::Info("HandleRewardBasedVideoRewarded event received for " + AmountText(reward.amount) + " " +
                      reward.type);
    self->SetHudFlag(1);
  };
  v.OnAdLeavingApplication += [self] {
    if (self) engine::log::Info("HandleRewardBasedVideoLeftApplication event received");
  };
}

}  // namespace game
