#pragma once
// Installing the ads into a world: the simulated ad network (engine::ads::AdNetwork) as a world
// system, configured from the "ads" settings, and the one MobileAdsScr on an object that survives
// scene loads ("MobileAdsScr"), with the unit identifiers and the `test` flag from the settings,
// and the AdsOverlay that draws what the network shows.
//
// Settings ("ads" in assets/settings.json): appId_RewardedVideo, appId_Baner, appId_Interstitial
// (texts), test (bool), and the simulated network's loadDelay, failLoads, failMessage,
// showSeconds, autoClose.
namespace engine {
class Settings;
class World;
}  // namespace engine

namespace game {

class MobileAdsScr;

// Adds the network when the world has none; makes the wrapper when there is no live one.
MobileAdsScr* InstallAds(engine::World& world, const engine::Settings& settings);

}  // namespace game
