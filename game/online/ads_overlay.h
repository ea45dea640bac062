#pragma once
// AdsOverlay: what the simulated ad network shows, drawn with the UI like everything else, so the
// window needs no ad code of its own: a full-screen panel ("PanelAdShown") with a close control
// ("ButtonCloseAd") while an interstitial or a rewarded video plays, and a banner strip
// ("ImageAdBanner", top left) while the wrapper's banner is visible. It lives on the ad wrapper's
// object, so it survives scene loads with it, on a canvas drawn above every scene's own.
//
// Closing early is the player leaving the ad: no reward for a video, which still counts as
// watched for the HUD. Headless runs never need the control: shown ads close by themselves after
// the network's showSeconds (see engine/ads/ads.h, NetworkSettings::autoClose).
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class AdsOverlay : public engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::GameObject> panel_, banner_;
  engine::Ref<engine::Text> caption_;
};

}  // namespace game
