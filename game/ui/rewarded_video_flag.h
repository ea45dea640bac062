#pragma once
// RewardedVideoFlag: the one field through which the ad wrapper (game/online) tells the HUD how
// the last rewarded video ended. The HUD (UI_element, on the camera rig) carries it; MobileAdsScr
// finds it on the root of the main camera's object, so the ads code needs nothing else of the HUD.
//   successfullyShowAds: 0 no outcome yet, 1 watched (closed or rewarded), 2 failed to load.
namespace game {

class RewardedVideoFlag {
 public:
  virtual ~RewardedVideoFlag() = default;
  int successfullyShowAds = 0;
};

}  // namespace game
