// Localisation in the real scenes: the language at first run, the game scene's labels and static
// shared texts, and a saved language outside the two languages.
#include <gtest/gtest.h>

#include "engine/i18n/localization_package.h"
#include "engine/ui/text.h"
#include "game/ui/interface_dump.h"
#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

std::string Label(const engine::Ref<engine::Text>& t) { return t ? t->text : "<none>"; }

TEST(Localization, FirstRunStartsInEnglish) {
  InterfaceWorld t;
  t.LoadMenu();
  EXPECT_EQ(engine::i18n::LocalizationPackage::Of(t.world).language(), "en");
  auto* loc = t.world.FindObjectOfType<Localization>();
  EXPECT_TRUE(loc->menuScene);
  EXPECT_FALSE(loc->mapScene);
  EXPECT_EQ(Label(loc->sceneMenu.textButtonOfflineMode), "Play offline");
}

TEST(Localization, GameSceneFillsItsLabelsAndTheSharedTexts) {
  // Index 0 is English and 1 is Russian.
  for (int lang : {0, 1}) {
    InterfaceWorld t;
    PlayerPrefs::Of(t.world).SetInt(KeyLanguage, lang);
    EXPECT_TRUE(LocalizedTexts::Of(t.world).textGreetingChat.empty());  // nothing before the game scene ran
    t.LoadMap();
    auto* loc = t.world.FindObjectOfType<Localization>();
    ASSERT_TRUE(loc->mapScene);
    engine::i18n::LocalizationPackage& p = engine::i18n::LocalizationPackage::Of(t.world);
    EXPECT_EQ(p.language(), lang == 0 ? "en" : "ru");
    const SceneGame& g = loc->sceneGame;
    // Both respawn buttons share one string. Equality alone would also hold for two missing
    // labels, so the next line ties them to the package.
    EXPECT_EQ(Label(g.textRespForFree), Label(g.textRespForAds));
    EXPECT_EQ(Label(g.textRespForAds), p.Get("textRespForAds"));
    EXPECT_EQ(Label(g.textExit), p.Get("textExit"));
    EXPECT_EQ(Label(g.textReload), p.Get("textReload"));
    // Expected for both languages, so in the Russian pass it stays English.
    EXPECT_EQ(Label(g.textCloseShop), "Close");  // keeps its scene text
    EXPECT_EQ(LocalizedTexts::Of(t.world).textGreetingChat, p.Get("textGreetingChat"));
    EXPECT_EQ(LocalizedTexts::Of(t.world).textDefeat, p.Get("textDefeat"));
    EXPECT_EQ(LocalizedTexts::Of(t.world).textTaskAcross, p.Get("textTaskAcross"));
  }
}

TEST(Localization, ASceneWithAnotherNameGetsItsLanguageButNoLabels) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyLanguage, 1);
  engine::Text* label = nullptr;
  // The builder runs inside LoadSceneNow, so label is null until then.
  t.world.RegisterScene("Garage", [&](engine::World& w) {
    auto* loc = w.CreateObject("Localization")->AddComponent<Localization>();
    label = w.CreateObject("Label")->AddComponent<engine::Text>();
    label->text = "scene text";
    // One label sits in both the game and the menu set, so filling either would overwrite its
    // text.
    loc->sceneGame.textExit = label;
    loc->sceneMenu.textLoad = label;
  });
  t.world.LoadSceneNow(t.world.SceneIndex("Garage"));
  t.Step();
  EXPECT_EQ(engine::i18n::LocalizationPackage::Of(t.world).language(), "ru");
  EXPECT_EQ(label->text, "scene text");
  EXPECT_TRUE(LocalizedTexts::Of(t.world).textWin.empty());
}

TEST(Localization, ASavedLanguageOutsideTheTwoFallsBackToEnglish) {
  // Just past the last index, below the first and far outside.
  for (int bad : {2, -1, 1000000}) {
    InterfaceWorld t;
    PlayerPrefs::Of(t.world).SetInt(KeyLanguage, bad);
    // The capture must exist before the scene loads, or the message would be missed.
    engine::log::Capture log;
    t.LoadMenu();
    auto* loc = t.world.FindObjectOfType<Localization>();
    EXPECT_EQ(loc->language, 0);
    EXPECT_EQ(engine::i18n::LocalizationPackage::Of(t.world).language(), "en");
    // The saved value is repaired too, not only the language in use.
    EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyLanguage), 0);
    EXPECT_EQ(Label(loc->sceneMenu.textButtonClose), "Close");
    EXPECT_TRUE(log.Contains("using English"));
    EXPECT_EQ(MenuDump(t.world)["highlighted"]["ButtonLangEn"], true);
  }
}

}  // namespace
}  // namespace game::test
