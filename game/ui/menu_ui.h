#pragma once
// MenuUI: the main menu's controller, on the main camera of the "Menu" scene next to its
// Localization. It owns the settings panel (language, view distance, shadows, volume), shows the
// money balance, hides a loading panel that stays up too long (a failed join), opens the store
// page for an update and shows the menu's interstitial.
//
// Contract:
// - Start restores the settings: on the very first start ("firstStart" 0) the view distance is set
//   to 500 and the volume to 100 and both saved; then the language, view distance, shadows and
//   volume are applied from the saved values and the balance is shown.
// - SliderRendering / SoundVolumeGame truncate the slider value (never round), show it with " m."
//   / " %" and save it at once; the volume also reaches the listener at once (value / 100).
// - LanguageGame(0 or 1) highlights the chosen language button and relabels the menu in the same
//   call; ChangeShadow(0 or 1) highlights the chosen shadow button. Both save at once.
// - Each frame: the loading panel is hidden 15 s after it was shown, and a balance changed
//   elsewhere shows in TextMoney.
// - The other controls (name field, start and offline buttons, server list) are wired by the
//   network manager and the server-list clients; MenuUI only holds them. The start button is
//   built shown, because the network manager finds it among the shown objects in its first
//   frame; MenuUI hides it at the end of that frame unless a server has been chosen by then.
// - The settings reach the game scene when it next loads (the HUD applies them).
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/color.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Slider;
class Text;
}  // namespace engine

namespace game {

class MenuUI : public engine::Component {
 public:
  static constexpr const char* kStoreAddress = "market://details?id=com.plome.Drivo";
  static constexpr float kLoadPanelSeconds = 15;

  engine::Ref<engine::InputField> InputNamePlayer;
  engine::Ref<engine::Button> ButtonStartGame;
  engine::Ref<engine::Button> ButtonOfflineMode;
  engine::Ref<engine::Text> TextServerAddresAndPort;
  engine::Ref<engine::GameObject> PanelLoadScene;
  engine::Ref<engine::GameObject> PanelUpdateGame;
  int FirstStartGame = 0;
  int PlayerMoney = 0;
  int PlayerMoneyTemp = 0;
  float TimeActiveLoad = 0;
  engine::Ref<engine::Button> ButtonLangRu, ButtonLangEn;
  engine::Ref<engine::Button> ButtonShadowOn, ButtonShadowOff;
  engine::Ref<engine::Slider> SliderDistRendering;
  engine::Ref<engine::Slider> SliderVolume;
  engine::Ref<engine::Text> DistRendering;
  engine::Ref<engine::Text> SoundVolume;
  engine::Ref<engine::Text> PlaceholderTextName;
  engine::Ref<engine::Text> TextMoney;
  engine::Ref<engine::Text> TextUpdateInfo;
  engine::Color colorButtonStart = engine::kColorWhite;
  engine::Color ColorChangeButton{1.0f, 0.78f, 0.2f, 1};

  void LanguageGame(int idButton);
  void ChangeShadow(int idButton);
  void SliderRendering();
  void SoundVolumeGame();
  void ButtonUpdateGame();
  void ShowAds();

  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Routine RequestInterstitialLater();
  bool startButtonSettled_ = false;
};

}  // namespace game
