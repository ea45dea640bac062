#pragma once
// AdsMyGames: the menu's cross-promotion banner for another game of the same maker.
//
// Contract (per menu start):
// - The very first run ("firstStartGame" 0) only writes "firstStartGame" = 1: no banner, no request.
// - While "tempClose" is above 0 it is lowered by one and nothing else happens (a closed banner
//   rests for `closeAds` starts).
// - Otherwise: "internetConnect" must answer "online"; "checkNewAds" (language group: 1 for a
//   Russian system, else 0) gives the promotion number, and a number equal to saved "numberAds"
//   ends it (already opened); "checkLinkGame" gives the store identifier, which is used only when
//   it is [A-Za-z0-9._]+ and not this application's own; then the picture of the language group
//   (a PNG, under the plain base address) is downloaded and the banner shown.
// - ButtonAds opens "market://details?id=" + the identifier, saves "numberAds", reports
//   "clickAds" and hides the banner. ButtonClose hides it and rests it for `closeAds` starts.
// - Every network or HTTP error, and an unexpected reply, ends the lookup without a banner; only
//   the picture download logs its error ("Ошибка: ...").
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class Image;
struct Picture;
}  // namespace engine

namespace game {

class AdsMyGames : public engine::Component {
 public:
  static constexpr const char* kStorePrefix = "market://details?id=";

  engine::Ref<engine::GameObject> PanelBaner;
  std::shared_ptr<const engine::Picture> textureAds;
  engine::Ref<engine::Image> imageBanerAds;
  int closeAds = 5;
  int tempClose = 0;
  int numberAdsServer = 0;
  int numberLine = 0;
  std::string urlGames;

  void ButtonAds();
  void ButtonClose();
  void Start() override;

 private:
  engine::Routine OnlineCheck();
  engine::Routine PromotionLookup();
  engine::Routine BannerDownload();
  void SetState(const char* state);
};

}  // namespace game
