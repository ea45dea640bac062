/*
 * Applies the chosen language to the scene's texts. Start notes which scene is active and passes
 * the saved language to change_lang, which validates it, switches the package, saves the choice
 * and calls select_lang to write the texts. Labels are written straight into text components,
 * while the game scene's shared strings go into the per-world LocalizedTexts for others to read.
 */
#include "game/ui/localization.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/i18n/localization_package.h"
#include "engine/ui/text.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace game {

namespace {

// The shared texts in the order they are filled (the mission controller copies the twenty from
// textTaskAcross on in this same order).
std::vector<std::pair<const char*, std::string LocalizedTexts::*>> SharedTexts() {
  using L = LocalizedTexts;
  // Each key is paired with a pointer to the member it fills, so one loop can serve the whole
  // list. The key must match the language package's entry; a misspelt one still compiles.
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

// Unset labels are skipped, so a scene may leave out some of the elements.
void Put(engine::i18n::LocalizationPackage& package, const engine::Ref<engine::Text>& text, std::string_view key) {
  if (engine::Text* t = text.Get()) t->text = package.Get(key);
}

}  // namespace

LocalizedTexts& LocalizedTexts::Of(engine::World& world) { return engine::ServiceOf<LocalizedTexts>(world); }

void Localization::Start() {
  const std::string& scene = world().activeSceneName();
  // Set before change_lang, because select_lang chooses its labels by these flags. If
  // MenuUI::Start calls change_lang earlier than this, nothing is relabelled yet, but the language
  // is saved and the call below then applies it.
  menuScene = scene == "Menu";
  mapScene = scene == "Map";
  language = PlayerPrefs::Of(world()).GetInt(KeyLanguage);
  change_lang(language);
}

// Every language switch comes through here, both the one at start and the one from the menu's
// buttons. For example, a saved 5 is not below the list size of 2, so it becomes 0, "en" is
// selected and 0 replaces the 5 in the preferences.
void Localization::change_lang(int lang) {
  if (lang < 0 || lang >= static_cast<int>(langs.size())) {
    engine::log::Warning("Localization: saved language " + std::to_string(lang) +
                         " is not one of the two languages; using English");
    lang = 0;
  }
  language = lang;
  // Must precede select_lang, whose lookups are answered in the package's current language.
  engine::i18n::LocalizationPackage::Of(world()).SetLanguage(langs[lang]);
  PlayerPrefs::Of(world()).SetInt(KeyLanguage, lang);
  select_lang();
}

// Can be repeated at will, since each run overwrites the same texts. The two scene blocks are
// independent, and a new label needs a line in the block of its scene.
void Localization::select_lang() {
  engine::i18n::LocalizationPackage& package = engine::i18n::LocalizationPackage::Of(world());
  if (mapScene) {
    Put(package, sceneGame.textReload, "textReload");
    Put(package, sceneGame.textSend, "textSend");
    Put(package, sceneGame.textRespForAds, "textRespForAds");
    Put(package, sceneGame.textRespForFree, "textRespForAds");
    Put(package, sceneGame.textInfoRespForAds, "textInfoRespForAds");
    Put(package, sceneGame.textInfoRespFree, "textInfoRespFree");
    Put(package, sceneGame.textResume, "textResume");
    Put(package, sceneGame.textExit, "textExit");
    LocalizedTexts& shared = LocalizedTexts::Of(world());
    // Assigns through the member pointer into the world's object. Code that copied one of these
    // strings earlier keeps its old text.
    for (auto& [key, text] : SharedTexts()) shared.*text = package.Get(key);
  }
  if (menuScene) {
    const SceneMenu& m = sceneMenu;
    Put(package, m.textServerName, "textServerName");
    Put(package, m.textPalyersNumber, "textPalyersNumber");
    Put(package, m.textRefresh, "textRefresh");
    Put(package, m.textButtonStartGame, "textButtonStartGame");
    Put(package, m.textButtonOfflineMode, "textButtonOfflineMode");
    Put(package, m.textButtonSetting, "textButtonSetting");
    Put(package, m.textSetting, "textSetting");
    Put(package, m.textLanguage, "textLanguage");
    Put(package, m.textDistRendering, "textDistRendering");
    Put(package, m.textShadow, "textShadow");
    Put(package, m.textButtonShadowOn, "textButtonShadowOn");
    Put(package, m.textButtonShadowOff, "textButtonShadowOff");
    Put(package, m.textSound, "textSound");
    Put(package, m.textButtonClose, "textButtonClose");
    Put(package, m.textLoad, "textLoad");
    Put(package, m.textRelevantAds, "textRelevantAds");
    Put(package, m.textLessRelevant, "textLessRelevant");
    Put(package, m.textAgree, "textAgree");
    Put(package, m.textBack, "textBack");
    Put(package, m.textUpdateInfo, "textUpdateInfo");
    Put(package, m.textButtonUpdate, "textButtonUpdate");
  }
}

}  // namespace game
