#pragma once
// Localization: picks the language in the localisation package (engine/i18n) and hands its texts
// out. In the "Menu" scene it relabels the menu's texts (SceneMenu); in the "Map" scene it
// relabels the HUD's fixed texts (SceneGame) and fills the world's shared texts (LocalizedTexts)
// that the chat, the shop and the mission controller copy. One sits in each scene; in the menu it shares its object with
// MenuUI, which calls change_lang when the player picks a language.
//
// Contract:
// - Start: the active scene's name sets menuScene / mapScene ("Menu" / "Map"; any other name
//   neither, so select_lang then relabels nothing), then change_lang(saved "language").
// - change_lang(lang): langs[lang] becomes the language of the world's package, "language" is saved, then
//   select_lang(). A value other than 0 and 1 (a damaged or hand-edited save) falls back to 0,
//   English, with a warning, and 0 is saved: it never reads past the two-entry list.
// - The shared texts belong to the world and are empty until a "Map" scene's Localization has
//   run there; they keep the language of the last game-scene start.
// - SceneGame::textCloseShop keeps its scene text; SceneGame::textRespForFree shows the same key
//   as textRespForAds.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/system.h"

namespace engine {
class Text;
}

namespace game {

// The game scene's fixed labels.
struct SceneGame {
  engine::Ref<engine::Text> textReload;
  engine::Ref<engine::Text> textSend;
  engine::Ref<engine::Text> textRespForAds;
  engine::Ref<engine::Text> textRespForFree;
  engine::Ref<engine::Text> textInfoRespForAds;
  engine::Ref<engine::Text> textInfoRespFree;
  engine::Ref<engine::Text> textResume;
  engine::Ref<engine::Text> textExit;
  engine::Ref<engine::Text> textCloseShop;
};

// The menu scene's labels, each filled from the key of its own name.
struct SceneMenu {
  engine::Ref<engine::Text> textServerName;
  engine::Ref<engine::Text> textPalyersNumber;
  engine::Ref<engine::Text> textRefresh;
  engine::Ref<engine::Text> textButtonStartGame;
  engine::Ref<engine::Text> textButtonOfflineMode;
  engine::Ref<engine::Text> textButtonSetting;
  engine::Ref<engine::Text> textSetting;
  engine::Ref<engine::Text> textLanguage;
  engine::Ref<engine::Text> textDistRendering;
  engine::Ref<engine::Text> textShadow;
  engine::Ref<engine::Text> textButtonShadowOn;
  engine::Ref<engine::Text> textButtonShadowOff;
  engine::Ref<engine::Text> textSound;
  engine::Ref<engine::Text> textButtonClose;
  engine::Ref<engine::Text> textLoad;
  engine::Ref<engine::Text> textRelevantAds;
  engine::Ref<engine::Text> textLessRelevant;
  engine::Ref<engine::Text> textAgree;
  engine::Ref<engine::Text> textBack;
  engine::Ref<engine::Text> textUpdateInfo;
  engine::Ref<engine::Text> textButtonUpdate;
};

// The world's shared texts, each filled from the key of its own name in the game scene.
struct LocalizedTexts : public engine::System {
  static LocalizedTexts& Of(engine::World& world);

  std::string textGreetingChat, textDeliver, textAmmunition, textMaximum, textChoose, textBuy, textTaskAcross,
      textSec, textFindParcels, textLevel, textBox, textMissionComplete, textMissionFailed, textFindItem,
      textFindGang, textTaskGang, textFailedFind, textFailedNoDestoroy, textTime, textCombatTask, textTarget,
      textDestroyTarget, textWinBattle, textEndFight, textWin, textDefeat;
};

class Localization : public engine::Component {
 public:
  SceneGame sceneGame;
  SceneMenu sceneMenu;
  int language = 0;
  std::array<std::string, 2> langs{"en", "ru"};
  bool menuScene = false;
  bool mapScene = false;

  void change_lang(int lang);
  void select_lang();

  void Start() override;
};

}  // namespace game
