// The main menu in the real "Menu" scene, driven by its controls' names.
#include <gtest/gtest.h>

#include "engine/i18n/localization_package.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ui/interface_dump.h"
#include "game/ui/menu_ui.h"
#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

// Looks the component up again on each call, so a test has to call LoadMenu first; before that the
// world holds no menu scene to search.
MenuUI* Menu(InterfaceWorld& t) { return t.world.FindObjectOfType<MenuUI>(); }

// No preference is stored before LoadMenu, so the menu itself has to write the defaults. The
// checks cover both sides: what the controls show and what was saved for the next start.
TEST(Menu, FirstStartShowsTheDefaultsEnglishAndShadowsOn) {
  InterfaceWorld t;
  t.LoadMenu();
  nlohmann::json d = MenuDump(t.world);
  EXPECT_EQ(d["distRenderingText"], "500 m.");
  EXPECT_EQ(d["soundVolumeText"], "100 %");
  EXPECT_EQ(d["highlighted"]["ButtonLangEn"], true);
  EXPECT_EQ(d["highlighted"]["ButtonLangRu"], false);
  EXPECT_EQ(d["highlighted"]["ButtonShadowOn"], true);
  EXPECT_EQ(d["highlighted"]["ButtonShadowOff"], false);
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyFirstStart), 1);
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyDistRendering), 500);
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAudioVol), 100);
  // The stored flag is inverted: 0 goes with a highlighted ButtonShadowOn, while the next test
  // stores 1 and finds ButtonShadowOff highlighted.
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyShadow), 0);
  EXPECT_FLOAT_EQ(ListenerVolume(), 1.0f);
}

// The preferences have to be in place before LoadMenu, because the menu takes them over while the
// scene starts.
TEST(Menu, ASavedVolumeReachesTheListener) {
  InterfaceWorld t;
  // Marks the first start as done, the value the test above finds after one. The settings stored
  // below then count as the player's own and are not replaced by defaults.
  PlayerPrefs::Of(t.world).SetInt(KeyFirstStart, 1);
  PlayerPrefs::Of(t.world).SetInt(KeyAudioVol, 37);
  PlayerPrefs::Of(t.world).SetInt(KeyDistRendering, 300);
  PlayerPrefs::Of(t.world).SetInt(KeyShadow, 1);
  t.LoadMenu();
  EXPECT_EQ(Menu(t)->SoundVolume->text, "37 %");
  // The listener takes a fraction while the preference holds whole percent: 37 / 100 = 0.37.
  EXPECT_FLOAT_EQ(ListenerVolume(), 0.37f);
  EXPECT_EQ(Menu(t)->DistRendering->text, "300 m.");
  nlohmann::json d = MenuDump(t.world);
  EXPECT_EQ(d["highlighted"]["ButtonShadowOff"], true);
  EXPECT_EQ(d["highlighted"]["ButtonShadowOn"], false);
}

// Both inputs lie just under the next whole number, so rounding would show 38 % and 251 m. The
// label, the preference and the listener must agree on the truncated value: 0.37, not 0.379.
TEST(Menu, SliderValuesAreTruncatedNotRounded) {
  InterfaceWorld t;
  t.LoadMenu();
  // The sliders belong to the settings, so these are opened first. The presses are asserted, since
  // the later checks mean nothing if a control could not be driven.
  ASSERT_TRUE(t.events().Press("ButtonSetting"));
  ASSERT_TRUE(t.events().SetSliderValue("SliderVolume", 37.9f));
  EXPECT_EQ(Menu(t)->SoundVolume->text, "37 %");
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyAudioVol), 37);
  EXPECT_FLOAT_EQ(ListenerVolume(), 0.37f);
  ASSERT_TRUE(t.events().SetSliderValue("SliderDistRendering", 250.99f));
  EXPECT_EQ(Menu(t)->DistRendering->text, "250 m.");
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyDistRendering), 250);
}

TEST(Menu, ChoosingRussianRelabelsEveryListedElementAtOnce) {
  InterfaceWorld t;
  t.LoadMenu();
  // Taken before the language changes, so that each label can be compared with its own earlier
  // text.
  nlohmann::json before = MenuDump(t.world)["labels"];
  ASSERT_TRUE(t.events().Press("ButtonSetting"));
  ASSERT_TRUE(t.events().Press("ButtonLangRu"));  // no frame in between
  nlohmann::json after = MenuDump(t.world)["labels"];
  engine::i18n::LocalizationPackage ru;
  ASSERT_TRUE(ru.SetLanguage("ru"));
  // Checked ahead of the loop, which would pass without comparing anything if the dump came back
  // empty.
  ASSERT_EQ(after.size(), 21u);
  for (auto& [key, text] : after.items()) {
    EXPECT_EQ(text, ru.Get(key)) << key;
    // Catches a label that was never rewritten. It also requires each of the 21 texts to differ
    // between the two languages, so a new key with the same wording in both fails here.
    EXPECT_NE(text, before[key]) << key;
  }
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyLanguage), 1);
  nlohmann::json d = MenuDump(t.world);
  EXPECT_EQ(d["highlighted"]["ButtonLangRu"], true);
  EXPECT_EQ(d["highlighted"]["ButtonLangEn"], false);
}

TEST(Menu, ALoadingPanelLeftOpenIsHiddenAfter15Seconds) {
  InterfaceWorld t;
  t.LoadMenu();
  engine::GameObject* panel = Menu(t)->PanelLoadScene.Get();
  panel->SetActive(true);  // as the network manager does when a game starts
  // The two steps end at 14.8 s and 15.2 s, either side of the 15 second limit, with 0.2 s to
  // spare for the length of a frame.
  t.StepSeconds(14.8f);
  EXPECT_TRUE(panel->activeSelf());
  t.StepSeconds(0.4f);
  EXPECT_FALSE(panel->activeSelf());
}

TEST(Menu, MoneyEarnedElsewhereShowsInTheNextFrame) {
  InterfaceWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 1200);
  t.LoadMenu();
  EXPECT_EQ(Menu(t)->TextMoney->text, "1200");
  // Written behind the menu's back, with no reload or event, so only a menu that reads the
  // preference again while running can show it. A negative balance is shown with its sign.
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, -50);
  t.Step();
  EXPECT_EQ(Menu(t)->TextMoney->text, "-50");
}

TEST(Menu, TheUpdateButtonOpensTheStorePage) {
  InterfaceWorld t;
  t.LoadMenu();
  // Opened directly, since no server list runs here to raise the update notice.
  Menu(t)->PanelUpdateGame->SetActive(true);
  // Has to exist before the press, so that the line logged by the button falls within its
  // lifetime.
  engine::log::Capture log;
  ASSERT_TRUE(t.events().Press("ButtonUpdateGame"));
  EXPECT_EQ(LastOpenedAddress(t.world), "market://details?id=com.plome.Drivo");
  EXPECT_TRUE(log.Contains("market://details?id=com.plome.Drivo"));
}

TEST(Menu, TheMenuInterstitialLoadsOnAndroidAndShowsUnlessAdsAreOff) {
  // Each value gets a fresh world, so an advertisement loaded in the first pass cannot be mistaken
  // for one in the second.
  for (int noAds : {0, 1}) {
    InterfaceWorld t;
    // The platform and the purchase flag are both set before LoadMenu, so they already hold when
    // the menu starts.
    InterfaceHooks::Of(t.world).android = true;
    PlayerPrefs::Of(t.world).SetInt(KeyNoAds, noAds);
    t.LoadMenu();
    t.StepSeconds(1.3f);
    EXPECT_EQ(t.ads->interstitial != nullptr, noAds == 0);
    // Called in both passes: with the flag at 0 the interstitial shows, with 1 the same call must
    // leave the network showing nothing.
    Menu(t)->ShowAds();
    EXPECT_EQ(t.network->showing(), noAds == 0 ? "interstitial" : "");
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Looks for the buttons by name among the shown objects in its first Update of a scene, as the
// network manager binds them.
class BindProbe : public engine::Component {
 public:
  // Each flag latches: once true, the || skips the search and keeps the result, so a button
  // visible for a single frame still counts.
  bool start = false, offline = false, exit = false;
  void Update() override {
    start = start || engine::FindUiObject<engine::Button>(world(), "ButtonStartGame");
    offline = offline || engine::FindUiObject<engine::Button>(world(), "ButtonOfflineMode");
    exit = exit || engine::FindUiObject<engine::Button>(world(), "ButtonExit");
  }
};

TEST(Menu, TheStartButtonCanBeBoundInTheFirstFrameAndIsHiddenAfterIt) {
  InterfaceWorld t;
  engine::GameObject* probeObject = t.world.CreateObject("NetMenager");
  // Created before the menu and kept across loads, so the probe is already updating in the first
  // frame of either scene.
  t.world.DontDestroyOnLoad(probeObject);
  auto* probe = probeObject->AddComponent<BindProbe>();
  t.LoadMenu();
  EXPECT_TRUE(probe->start);
  EXPECT_TRUE(probe->offline);
  // Together with probe->start this fixes the order: the button is still shown when the probe
  // first looks, and is hidden by the time loading returns. Hiding it sooner would leave nothing
  // to bind.
  EXPECT_FALSE(Menu(t)->ButtonStartGame->gameObject()->activeSelf());  // no server chosen
  t.LoadMap();
  EXPECT_TRUE(probe->exit);
}

}  // namespace
}  // namespace game::test
