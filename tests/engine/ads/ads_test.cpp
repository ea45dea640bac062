// The simulated ad network: loads complete after the delay, fail on demand, shown ads close.
#include "engine/ads/ads.h"

#include <gtest/gtest.h>

using namespace engine::ads;

namespace {

// By default an ad is on show for 3 seconds and closes by itself; tests about closing by hand turn
// autoClose off.
NetworkSettings Settings(float loadDelay, float showSeconds = 3.0f, bool autoClose = true) {
  NetworkSettings s;
  s.loadDelay = loadDelay;
  s.showSeconds = showSeconds;
  s.autoClose = autoClose;
  return s;
}

TEST(AdNetworkSim, RewardedVideoLoadsShowsRewardsAndCloses) {
  AdNetwork net(Settings(0.5f, 2.0f));
  auto& v = net.rewardBasedVideo();
  // All handlers write to one list, so the test checks the order of events as well as their
  // number.
  std::vector<std::string> events;
  v.OnAdLoaded += [&] { events.push_back("loaded"); };
  v.OnAdOpening += [&] { events.push_back("opening"); };
  v.OnAdStarted += [&] { events.push_back("started"); };
  v.OnAdRewarded += [&](const Reward& r) { events.push_back("rewarded " + r.type); };
  v.OnAdClosed += [&] { events.push_back("closed"); };
  v.LoadAd(AdRequest::Builder().AddKeyword("game").Build(), "unit");
  // Time moves only through Advance: 0.4 is short of the 0.5 delay, and the next 0.1 completes it.
  net.Advance(0.4f);
  EXPECT_FALSE(v.IsLoaded());
  net.Advance(0.1f);
  ASSERT_TRUE(v.IsLoaded());
  v.Show();
  EXPECT_EQ(net.showing(), "video");
  // Covers the whole 2-second show. The reward must come before the close, as the expected list
  // has it.
  net.Advance(2.0f);
  EXPECT_EQ(net.showing(), "");
  const std::vector<std::string> expected = {"loaded", "opening", "started", "rewarded coins", "closed"};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(v.IsLoaded()) << "a video plays once per load";
}

TEST(AdNetworkSim, ClosingEarlyGivesNoRewardAndFailuresCarryTheMessage) {
  // Without autoClose the ad stays up until CloseShownAd.
  AdNetwork net(Settings(0.1f, 3.0f, false));
  auto& v = net.rewardBasedVideo();
  int rewarded = 0, closed = 0;
  std::string failure;
  v.OnAdRewarded += [&](const Reward&) { ++rewarded; };
  v.OnAdClosed += [&] { ++closed; };
  v.OnAdFailedToLoad += [&](const std::string& m) { failure = m; };
  v.LoadAd({}, "unit");
  net.Advance(0.1f);
  v.Show();
  // One second of three has been watched when the ad is closed, so the close event comes without a
  // reward.
  net.Advance(1.0f);
  net.CloseShownAd();
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(closed, 1);
  // settings() reaches the live settings of the network, so the change applies to the next load.
  net.settings().failLoads = true;
  net.settings().failMessage = "Network error";
  v.LoadAd({}, "unit");
  net.Advance(0.1f);
  EXPECT_EQ(failure, "Network error");
  v.Show();  // not loaded: nothing happens
  EXPECT_EQ(net.showing(), "");
}

TEST(AdNetworkSim, ANewRequestReplacesAPendingLoadAndDestroyCancels) {
  AdNetwork net(Settings(1.0f));
  InterstitialAd ad(net, "i");
  int loaded = 0;
  ad.OnAdLoaded += [&] { ++loaded; };
  ad.LoadAd({});
  net.Advance(0.5f);
  ad.LoadAd({});  // restarts the delay; only one load event
  // 1.1 seconds after the first request but 0.6 after the second. Had the first load survived, it
  // would have fired by now. The next 0.5 brings the second to 1.1, past its delay of 1.
  net.Advance(0.6f);
  EXPECT_EQ(loaded, 0);
  net.Advance(0.5f);
  EXPECT_EQ(loaded, 1);
  BannerView banner(net, "b", AdPosition::TopLeft);
  int bannerLoaded = 0;
  banner.OnAdLoaded += [&] { ++bannerLoaded; };
  banner.LoadAd({});
  banner.Destroy();
  // Twice the load delay, so a load that outlived Destroy would have reported itself by now.
  net.Advance(2.0f);
  EXPECT_EQ(bannerLoaded, 0);
  EXPECT_FALSE(banner.visible());
}

}  // namespace
