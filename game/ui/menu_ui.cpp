/*
 * Runs the main menu: settings, money display, loading panel and start button. Start restores the
 * saved settings by setting the sliders and calling the same handlers that serve the player's
 * changes, so label, preference and effect stay together. Update then watches the saved balance
 * and times the loading panel.
 */
#include "game/ui/menu_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/interface_links.h"
#include "game/ui/localization.h"

namespace game {

namespace {

engine::Image* ImageOf(const engine::Ref<engine::Button>& b) {
  return b ? b->gameObject()->GetComponent<engine::Image>() : nullptr;
}

// Does nothing for an unset button or one without an image.
void Paint(const engine::Ref<engine::Button>& b, const engine::Color& c) {
  if (engine::Image* img = ImageOf(b)) img->color = c;
}

void SetSlider(const engine::Ref<engine::Slider>& s, float v) {
  if (s) s->SetValue(v);
}

}  // namespace

void MenuUI::Start() {
  FirstStartGame = PlayerPrefs::Of(world()).GetInt(KeyFirstStart);
  // On the first run the defaults go through the slider handlers, which save them. That has to
  // happen before the restore below, which reads the same preferences back.
  if (FirstStartGame == 0) {
    PlayerPrefs::Of(world()).SetInt(KeyFirstStart, 1);
    SetSlider(SliderDistRendering, 500);
    SliderRendering();
    SetSlider(SliderVolume, 100);
    SoundVolumeGame();
  }
  // The normal colour must be taken before LanguageGame paints any button; afterwards it could be
  // the highlight colour.
  if (engine::Image* en = ImageOf(ButtonLangEn)) colorButtonStart = en->color;
  LanguageGame(PlayerPrefs::Of(world()).GetInt(KeyLanguage));
  SetSlider(SliderDistRendering, static_cast<float>(PlayerPrefs::Of(world()).GetInt(KeyDistRendering)));
  SliderRendering();
  ChangeShadow(PlayerPrefs::Of(world()).GetInt(KeyShadow));
  SetSlider(SliderVolume, static_cast<float>(PlayerPrefs::Of(world()).GetInt(KeyAudioVol)));
  SoundVolumeGame();
  // Seeding the last shown balance keeps the first Update from treating it as a change.
  PlayerMoneyTemp = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  if (TextMoney) TextMoney->text = std::to_string(PlayerMoneyTemp);
  if (InterfaceHooks::Of(world()).android) StartCoroutine(RequestInterstitialLater());
}

engine::Routine MenuUI::RequestInterstitialLater() {
  co_await engine::WaitForSeconds(1.0f);
  // Checked after the wait, so a no-ads flag or an ads link that arrives during that second still
  // counts.
  if (PlayerPrefs::Of(world()).GetInt(KeyNoAds) == 0) {
    if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->RequestInterstitial();
  }
}

void MenuUI::Update() {
  float dt = world().time().deltaTime;
  // The timer starts when the panel is first seen active, and the panel is hidden when it runs
  // out. The timer is then at or below zero, so showing the panel again starts a new full period.
  if (TimeActiveLoad <= 0 && PanelLoadScene && PanelLoadScene->activeSelf()) {
    TimeActiveLoad = kLoadPanelSeconds;
  } else if (TimeActiveLoad > 0) {
    TimeActiveLoad -= dt;
    if (TimeActiveLoad <= 0 && PanelLoadScene) PanelLoadScene->SetActive(false);
  }

  PlayerMoney = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  if (PlayerMoney != PlayerMoneyTemp) {
    RunMoneyGuard(world());
    // Read again because the guard may have corrected the balance. If 100 was shown, 250 is found
    // and the guard restores 100, the text and PlayerMoneyTemp both end at 100.
    PlayerMoney = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
    if (TextMoney) TextMoney->text = std::to_string(PlayerMoney);
    PlayerMoneyTemp = PlayerMoney;
  }
}

void MenuUI::LateUpdate() {
  // The check runs once; repeating it would hide the button whenever the address text is empty.
  if (startButtonSettled_) return;
  startButtonSettled_ = true;
  // Shown only while a joinable server is chosen; the list clients show it on a choice.
  bool chosen = TextServerAddresAndPort && !TextServerAddresAndPort->text.empty();
  if (ButtonStartGame && !chosen) ButtonStartGame->gameObject()->SetActive(false);
}

void MenuUI::SliderRendering() {
  if (!SliderDistRendering) return;
  // The fraction is dropped, so 349.9 shows "349 m." and saves 349.
  int v = static_cast<int>(SliderDistRendering->value());
  if (DistRendering) DistRendering->text = std::to_string(v) + " m.";
  PlayerPrefs::Of(world()).SetInt(KeyDistRendering, v);
}

void MenuUI::SoundVolumeGame() {
  if (!SliderVolume) return;
  int v = static_cast<int>(SliderVolume->value());
  if (SoundVolume) SoundVolume->text = std::to_string(v) + " %";
  PlayerPrefs::Of(world()).SetInt(KeyAudioVol, v);
  // Whole percent becomes a 0 to 1 style factor: 75.6 is cut to 75, shown as "75 %" and sent as
  // 0.75.
  SetListenerVolume(world(), static_cast<float>(v) / 100.0f);
}

void MenuUI::LanguageGame(int idButton) {
  PlayerPrefs::Of(world()).SetInt(KeyLanguage, idButton);
  if (idButton == 1) {
    Paint(ButtonLangRu, ColorChangeButton);
    Paint(ButtonLangEn, colorButtonStart);
  } else if (idButton == 0) {
    Paint(ButtonLangEn, ColorChangeButton);
    Paint(ButtonLangRu, colorButtonStart);
  }
  // Comes last because change_lang replaces an id outside the list with 0 and saves that over the
  // value stored above.
  if (auto* loc = gameObject()->GetComponent<Localization>()) loc->change_lang(idButton);
}

// The ids run opposite to a usual flag: 1 highlights the off button and 0 the on button. Only the
// preference and the colours change here, not a light.
void MenuUI::ChangeShadow(int idButton) {
  PlayerPrefs::Of(world()).SetInt(KeyShadow, idButton);
  if (idButton == 1) {
    Paint(ButtonShadowOff, ColorChangeButton);
    Paint(ButtonShadowOn, colorButtonStart);
  } else if (idButton == 0) {
    Paint(ButtonShadowOn, ColorChangeButton);
    Paint(ButtonShadowOff, colorButtonStart);
  }
}

void MenuUI::ButtonUpdateGame() { OpenExternalAddress(world(), kStoreAddress); }

void MenuUI::ShowAds() {
  // Any nonzero value turns the ad off, and an empty ads link is skipped as well.
  if (PlayerPrefs::Of(world()).GetInt(KeyNoAds) != 0) return;
  if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->ShowInterstitial();
}

}  // namespace game
