// The ad wrapper: request contents, the test units, the log texts and the HUD flag that each
// rewarded-video outcome leaves.
#include <gtest/gtest.h>

#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

TEST(MobileAds, EveryRequestCarriesTheListedTargetingAndNoConsentUntilChosen) {
  InterfaceWorld t;
  t.LoadMenu();
  // Built before a consent choice exists, so this is the request's form while the player has not
  // answered.
  engine::ads::AdRequest r = t.ads->CreateAdRequest();
  EXPECT_EQ(r.testDevices, (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_EQ(r.keywords, (std::vector<std::string>{"game"}));
  EXPECT_EQ(r.gender, engine::ads::Gender::Male);
  EXPECT_EQ(r.birthYear, 1985);
  EXPECT_EQ(r.birthMonth, 1);
  EXPECT_EQ(r.birthDay, 1);
  EXPECT_FALSE(r.childDirected);
  // Comparing the whole map also proves that "npa" is absent, because one more key would make the
  // maps differ.
  EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));

  // The choice has to be stored before RequestBanner, as the test then reads the request the
  // banner was loaded with. Choice 1 is the one that adds "npa"; the consent dialog stores it for
  // ButtonLessRelevant.
  MobileAdsScr::SetConsentChoice(t.world, 1);
  t.ads->RequestBanner();
  EXPECT_EQ(t.ads->bannerView->lastRequest().extras.at("npa"), "1");
  EXPECT_EQ(t.ads->bannerView->position(), engine::ads::AdPosition::TopLeft);
}

TEST(MobileAds, TestFlagSwapsInThePublishedTestUnits) {
  InterfaceWorld t;  // the built-in settings have "test": true
  t.LoadMenu();
  t.ads->RequestBanner();
  t.ads->RequestInterstitial();
  t.ads->RequestRewardBasedVideo();
  // The network's application id is expected to be the rewarded video's test unit, so that
  // constant is checked in two places.
  EXPECT_EQ(t.network->appId(), MobileAdsScr::kTestRewardedVideo);
  EXPECT_EQ(t.ads->bannerView->unitId(), MobileAdsScr::kTestBanner);
  EXPECT_EQ(t.ads->interstitial->unitId(), MobileAdsScr::kTestInterstitial);
  EXPECT_EQ(t.ads->rewardBasedVideo->unitId(), MobileAdsScr::kTestRewardedVideo);
}

TEST(MobileAds, AFailedRewardedVideoSetsTheHudFlagTo2) {
  // With failLoads the network answers a load with "No fill", the text that the handler has to
  // pass on to the log.
  InterfaceWorld t({.failLoads = true});
  UI_element* hud = t.LoadMap();
  engine::log::Capture log;
  t.ads->RequestRewardBasedVideo();
  // The answer arrives on a later frame, not inside the request, so the world must run a little
  // before the flag is read.
  t.StepSeconds(0.2f);
  EXPECT_EQ(hud->successfullyShowAds, 2);
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
}

TEST(MobileAds, AWatchedRewardedVideoSetsTheHudFlagTo1WhetherRewardedOrJustClosed) {
  InterfaceWorld t;
  UI_element* hud = t.LoadMap();
  engine::log::Capture log;
  t.ads->RequestRewardBasedVideo();
  t.StepSeconds(0.2f);
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoLoaded event received"));
  // A finished load alone must leave the flag at 0. It moves to 1 when the video has been shown
  // and closed.
  EXPECT_EQ(hud->successfullyShowAds, 0);

  t.ads->ShowRewardBasedVideo();  // watched to the end: rewarded, then closed
  // Long enough for the ad to run to its end by itself, so the opened, started, rewarded and
  // closed events have all arrived by the checks below.
  t.StepSeconds(1.2f);
  EXPECT_EQ(hud->successfullyShowAds, 1);
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoOpened event received"));
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoStarted event received"));
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoRewarded event received for 10 coins"));
  EXPECT_TRUE(log.Contains("HandleRewardBasedVideoClosed event received"));

  // Both leftovers of the first showing must go. The flag would still be 1 and the log would still
  // hold the rewarded line, so the checks at the end would say nothing about the second showing.
  hud->successfullyShowAds = 0;
  log.Clear();
  t.ads->RequestRewardBasedVideo();
  t.StepSeconds(0.2f);
  t.ads->ShowRewardBasedVideo();
  // The close is reported within this call; no frame is stepped before the flag is read.
  t.network->CloseShownAd();  // closed early: no reward, still counts as watched
  EXPECT_EQ(hud->successfullyShowAds, 1);
  EXPECT_FALSE(log.Contains("HandleRewardBasedVideoRewarded"));
}

TEST(MobileAds, ShowingWhatIsNotLoadedOnlyLogs) {
  InterfaceWorld t;
  t.LoadMenu();
  engine::log::Capture log;
  // Neither ad was requested, so both calls take the not-ready path and start nothing on the
  // network.
  t.ads->ShowInterstitial();
  t.ads->ShowRewardBasedVideo();
  EXPECT_TRUE(log.Contains("Interstitial is not ready yet"));
  EXPECT_TRUE(log.Contains("Reward based video ad is not ready yet"));
  EXPECT_EQ(t.network->showing(), "");
}

TEST(MobileAds, BannerAndInterstitialEventsAreLoggedAndANewRequestReplacesTheOldObject) {
  InterfaceWorld t;
  t.LoadMenu();
  engine::log::Capture log;
  t.ads->RequestBanner();
  t.ads->RequestInterstitial();
  t.StepSeconds(0.2f);
  EXPECT_TRUE(log.Contains("HandleAdLoaded event received"));
  EXPECT_TRUE(log.Contains("HandleInterstitialLoaded event received"));
  // Showing works only after the load has been reported, hence the steps before it. The opened
  // event comes at once, the closed one after the ad's running time.
  t.ads->ShowInterstitial();
  EXPECT_TRUE(log.Contains("HandleInterstitialOpened event received"));
  EXPECT_EQ(t.network->showing(), "interstitial");
  t.StepSeconds(1.2f);
  EXPECT_TRUE(log.Contains("HandleInterstitialClosed event received"));

  // Kept for its address alone. The next request replaces the object that bannerView owns, so this
  // pointer must not be followed afterwards.
  engine::ads::BannerView* first = t.ads->bannerView.get();
  t.ads->RequestBanner();
  EXPECT_NE(t.ads->bannerView.get(), first);
}

TEST(MobileAds, FailedBannerAndInterstitialLoadsLogTheNetworksMessage) {
  InterfaceWorld t({.failLoads = true});
  t.LoadMenu();
  engine::log::Capture log;
  // Both loads are requested before one shared wait. Their handlers log different texts, so each
  // failure can be told apart though the network's message is the same.
  t.ads->RequestBanner();
  t.ads->RequestInterstitial();
  t.StepSeconds(0.2f);
  EXPECT_TRUE(log.Contains("HandleFailedToReceiveAd event received with message: No fill"));
  EXPECT_TRUE(log.Contains("HandleInterstitialFailedToLoad event received with message: No fill"));
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST(AdsOverlay, AShownAdCoversTheScreenUntilItsCloseControlIsPressed) {
  // Thirty seconds is far longer than the test steps, so the ad cannot end by itself and its
  // disappearance must come from the close control.
  InterfaceWorld t({.showSeconds = 30});
  UI_element* hud = t.LoadMap();
  t.ads->RequestRewardBasedVideo();
  t.ads->RequestBanner();
  t.StepSeconds(0.2f);
  EXPECT_TRUE(t.world.Find("ImageAdBanner"));
  t.ads->ShowRewardBasedVideo();
  // The overlay follows the network's state when a frame runs, so a step is needed between a
  // change and looking for its panels.
  t.Step();
  EXPECT_TRUE(t.world.Find("PanelAdShown"));
  EXPECT_FALSE(t.world.Find("ImageAdBanner"));  // the full-screen ad covers the banner
  ASSERT_TRUE(t.events().Press("ButtonCloseAd"));
  t.Step();
  EXPECT_FALSE(t.world.Find("PanelAdShown"));
  EXPECT_EQ(hud->successfullyShowAds, 1);  // left early: no reward, still watched
  t.world.LoadSceneNow(0);                 // the overlay lives on with the wrapper
  t.Step();
  // The banner was covered, not discarded: it is back once the full-screen ad is gone, without a
  // new request.
  EXPECT_TRUE(t.world.Find("ImageAdBanner"));
}

}  // namespace
}  // namespace game::test
