#include "game/ui/localization.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/i18n/localization_package.h"
#include "engine/ui/text.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace game {

namespace {

// The static strings in the order they are filled (the mission controller copies the twenty from
// textTaskAcross on in this same order).
std::vector<std::pair<const char*, std::string*>> StaticTexts() {
  using L = Localization;
  return {{"textGreetingChat", &L::textGreetingChat}, {"textDeliver", &L::textDeliver},
          {"textAmmunition", &L::textAmmunition},     {"textMaximum", &L::textMaximum},
          {"textChoose", &L::textChoose},             {"textBuy", &L::textBuy},
          {"textTaskAcross", &L::textTaskAcross},     {"textSec", &L::textSec},
          {"textFindParcels", &L::textFindParcels},   {"textLevel", &L::textLevel},
          {"textBox", &L::textBox},                   {"textMissionComplete", &L::textMissionComplete},
          {"textMissionFailed", &L::textMissionFailed}, {"textFindItem", &L::textFindItem},
          {"textFindGang", &L::textFindGang},         {"textTaskGang", &L::textTaskGang},
          {"textFailedFind", &L::textFailedFind},     {"textFailedNoDestoroy", &L::textFailedNoDestoroy},
          {"textTime", &L::textTime},                 {"textCombatTask", &L::textCombatTask},
          {"textTarget", &L::textTarget},             {"textDestroyTarget", &L::textDestroyTarget},
          {"textWinBattle", &L::textWinBattle},       {"textEndFight", &L::textEndFight},
          {"textWin", &L::textWin},                   {"textDefeat", &L::textDefeat}};
}

void Put(const engine::Ref<engine::Text>& text, std::string_view key) {
  engine::i18n::LocalizationPackage& package = engine::i18n::LocalizationPackage::Instance();
  if (engine::Text* t = text.Get()) t->text = package.Get(key);
}

}  // namespace

void Localization::ClearStaticTexts() {
  for (auto& [key, text] : StaticTexts()) text->clear();
}

void Localization::Start() {
  const std::string& scene = world().activeSceneName();
  menuScene = scene == "Menu";
  mapScene = scene == "Map";
  language = PlayerPrefs::GetInt(KeyLanguage);
  change_lang(language);
}

void Localization::change_lang(int lang) {
  if (lang < 0 || lang >= static_cast<int>(langs.size())) {
    engine::log::Warning("Localization: saved language " + std::to_string(lang) +
                         " is not one of the two languages; using English");
    lang = 0;
  }
  language = lang;
  engine::i18n::LocalizationPackage::Instance().SetLanguage(langs[lang]);
  PlayerPrefs::SetInt(KeyLanguage, lang);
  select_lang();
}

void Localization::select_lang() {
  if (mapScene) {
    Put(sceneGame.textReload, "textReload");
    Put(sceneGame.textSend, "textSend");
    Put(sceneGame.textRespForAds, "textRespForAds");
    Put(sceneGame.textRespForFree, "textRespForAds");
    Put(sceneGame.textInfoRespForAds, "textInfoRespForAds");
    Put(sceneGame.textInfoRespFree, "textInfoRespFree");
    Put(sceneGame.textResume, "textResume");
    Put(sceneGame.textExit, "textExit");
    engine::i18n::LocalizationPackage& package = engine::i18n::LocalizationPackage::Instance();
    for (auto& [key, text] : StaticTexts()) *text = package.Get(key);
  }
  if (menuScene) {
    const SceneMenu& m = sceneMenu;
    Put(m.textServerName, "textServerName");
    Put(m.textPalyersNumber, "textPalyersNumber");
    Put(m.textRefresh, "textRefresh");
    Put(m.textButtonStartGame, "textButtonStartGame");
    Put(m.textButtonOfflineMode, "textButtonOfflineMode");
    Put(m.textButtonSetting, "textButtonSetting");
    Put(m.textSetting, "textSetting");
    Put(m.textLanguage, "textLanguage");
    Put(m.textDistRendering, "textDistRendering");
    Put(m.textShadow, "textShadow");
    Put(m.textButtonShadowOn, "textButtonShadowOn");
    Put(m.textButtonShadowOff, "textButtonShadowOff");
    Put(m.textSound, "textSound");
    Put(m.textButtonClose, "textButtonClose");
    Put(m.textLoad, "textLoad");
    Put(m.textRelevantAds, "textRelevantAds");
    Put(m.textLessRelevant, "textLessRelevant");
    Put(m.textAgree, "textAgree");
    Put(m.textBack, "textBack");
    Put(m.textUpdateInfo, "textUpdateInfo");
    Put(m.textButtonUpdate, "textButtonUpdate");
  }
}

}  // namespace game
