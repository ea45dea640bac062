#pragma once
// What the menu and the HUD ask of the parts of the game that stand above them (the networked
// game, the ads), through interfaces this folder owns and the parts above implement; and the one
// HUD of a world, so those parts reach it without searching the scene.
//
// Contract:
// - InterfaceLinks::Of(world) is the world's set; every slot starts empty, and an empty slot
//   means "not there": no ads, no players listed, no HUD.
// - The HUD (UI_element) fills `hud` while it is enabled; MobileAdsScr fills `ads` while it lives;
//   the player registry (GameManager) fills `roster` when it is made. Whoever fills a slot
//   empties it again when it goes, if the slot still holds it.
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace game {

class UI_element;

// The names of the players in the game, for the chat panel's player list.
class PlayerRoster {
 public:
  virtual ~PlayerRoster() = default;
  // One entry per registered player in a stable order; "" for a name not known yet.
  virtual std::vector<std::string> GetNamePlayers() = 0;
};

// The ads the menu and the HUD request and show (the ad wrapper of game/online).
class AdsLink {
 public:
  virtual ~AdsLink() = default;
  virtual void RequestBanner() = 0;
  virtual void RequestInterstitial() = 0;
  virtual void RequestRewardBasedVideo() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowRewardBasedVideo() = 0;
  // Shows or hides the banner, when one was made.
  virtual void ShowBanner(bool shown) = 0;
  virtual void DestroyBanner() = 0;
};

struct InterfaceLinks : public engine::System {
  static InterfaceLinks& Of(engine::World& world);

  UI_element* hud = nullptr;
  AdsLink* ads = nullptr;
  PlayerRoster* roster = nullptr;
};

}  // namespace game
