/*
 * Builds JSON snapshots of what the HUD and the menu show, reading the live components without
 * changing them. Each dump finds its one root component in the world and returns an empty object
 * when there is none. The small helpers turn element references into values and accept unset ones,
 * so a partly built scene can still be dumped. Settings are read where they took effect (camera,
 * sun light, audio listener) rather than from the saved preferences.
 */
#include "game/ui/interface_dump.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/color.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/localization.h"
#include "game/ui/menu_ui.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

// A missing element gives null and an existing but empty one gives "", so a reader can tell the
// two apart.
nlohmann::json TextOf(const engine::Ref<engine::Text>& t) {
  return t ? nlohmann::json(t->plainText()) : nlohmann::json(nullptr);
}

// Uses the hierarchy state, so an element that is active itself but sits under a hidden panel
// counts as not shown.
bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

// There is no stored "selected" flag to read: a button counts as highlighted when its image has
// the colour MenuUI paints on the chosen one. A button without an image is never highlighted.
bool Highlighted(const MenuUI& m, const engine::Ref<engine::Button>& b) {
  if (!b) return false;
  auto* img = b->gameObject()->GetComponent<engine::Image>();
  return img && img->color == m.ColorChangeButton;
}

}  // namespace

nlohmann::json HudDump(engine::World& world) {
  UI_element* hud = world.FindObjectOfType<UI_element>();
  if (!hud) return nlohmann::json::object();
  nlohmann::json j;
  j["healthText"] = TextOf(hud->TextPlayerHP);
  // An absent text gives an empty string here, not the null that TextOf gives.
  j["healthColor"] = hud->TextPlayerHP ? engine::ColorToHex(hud->TextPlayerHP->color) : "";
  j["moneyText"] = TextOf(hud->TextPlayerMoney);
  j["moneyDisplayed"] = hud->PlayerMoneyTemp;
  j["moneyBalance"] = hud->currentPlayerMoney;
  j["changeText"] = TextOf(hud->TextChangeMoneyPlayer);
  j["changeColor"] = hud->TextChangeMoneyPlayer ? engine::ColorToHex(hud->TextChangeMoneyPlayer->color) : "";
  j["latencyText"] = TextOf(hud->textLetensy);
  j["flashAlpha"] = hud->FlashAlpha();
  j["respawnPanel"] = Shown(hud->PanelPlayerRespawn.Get());
  // TextTimeResp refers to a component, so it must be tested before its object is taken; Shown
  // then covers the panels above it.
  j["respawnCountdownShown"] = hud->TextTimeResp && Shown(hud->TextTimeResp->gameObject());
  j["respawnCountdownText"] = TextOf(hud->TextTimeResp);
  j["timePlayerResp"] = hud->timePlayerResp;
  j["timeAddFreeMoney"] = hud->timeAddFreeMoney;
  j["freeMoneyButton"] = Shown(hud->ButtonTakeMoney.Get());
  j["freeMoneyFill"] = hud->TimeFreeMoney ? hud->TimeFreeMoney->fillAmount() : 0.0f;
  j["successfullyShowAds"] = hud->successfullyShowAds;
  j["noAds"] = hud->noAds;
  j["hasLocalPlayer"] = static_cast<bool>(hud->_PlayerController);
  j["StartupHostPlay"] = hud->StartupHostPlay;
  // The settings as the game scene applied them.
  if (engine::Camera* cam = engine::Camera::Main(world)) j["farClipPlane"] = cam->farClipPlane;
  // The key is left out when there is no sun object or it carries no Light, so a missing
  // "sunShadows" is not the same as false.
  if (hud->DirectionalLight) {
    if (auto* sun = hud->DirectionalLight->GetComponent<engine::Light>()) {
      j["sunShadows"] = sun->shadows != engine::LightShadows::None;
    }
  }
  // Comes from the audio engine, not from the volume hook: with the default hook a menu slider at
  // 50 reads back as 0.5.
  j["listenerVolume"] = ListenerVolume();
  nlohmann::json panels = nlohmann::json::object();
  // Writes into the local object by reference, so every call has to come before panels is copied
  // into the result below.
  auto add = [&](const char* name, const engine::GameObject* o) { panels[name] = Shown(o); };
  add("PanelWeapon", hud->PanelWeapon.Get());
  add("PanelPlayerControll", hud->PanelPlayerControll.Get());
  add("PanelVehicleControl", hud->PanelVehicleControl.Get());
  add("JoystickRotationContainer", hud->JoystickRotationContainer.Get());
  add("PanelShop", hud->PanelShop.Get());
  add("ButtonShop", hud->ButtonShop.Get());
  add("PanelChat", hud->PanelChat.Get());
  add("PanelPlayerRespawn", hud->PanelPlayerRespawn.Get());
  add("ButtonTakeMoney", hud->ButtonTakeMoney.Get());
  // ImageAim is a component reference, so it is turned into its object first, with null standing
  // for a missing one.
  add("ImageAim", hud->ImageAim ? hud->ImageAim->gameObject() : nullptr);
  j["panels"] = panels;
  return j;
}

nlohmann::json MenuDump(engine::World& world) {
  MenuUI* menu = world.FindObjectOfType<MenuUI>();
  if (!menu) return nlohmann::json::object();
  nlohmann::json j;
  nlohmann::json labels = nlohmann::json::object();
  // Localization is expected on the same object as MenuUI. Without it "labels" stays an empty
  // object and "language" is left out.
  if (auto* loc = menu->gameObject()->GetComponent<Localization>()) {
    const SceneMenu& m = loc->sceneMenu;
    // Points at the references inside the component instead of copying them. A label added to
    // SceneMenu needs an entry here as well as one in Localization::select_lang.
    const std::pair<const char*, const engine::Ref<engine::Text>*> all[] = {
        {"textServerName", &m.textServerName}, {"textPalyersNumber", &m.textPalyersNumber},
        {"textRefresh", &m.textRefresh}, {"textButtonStartGame", &m.textButtonStartGame},
        {"textButtonOfflineMode", &m.textButtonOfflineMode}, {"textButtonSetting", &m.textButtonSetting},
        {"textSetting", &m.textSetting}, {"textLanguage", &m.textLanguage},
        {"textDistRendering", &m.textDistRendering}, {"textShadow", &m.textShadow},
        {"textButtonShadowOn", &m.textButtonShadowOn}, {"textButtonShadowOff", &m.textButtonShadowOff},
        {"textSound", &m.textSound}, {"textButtonClose", &m.textButtonClose}, {"textLoad", &m.textLoad},
        {"textRelevantAds", &m.textRelevantAds}, {"textLessRelevant", &m.textLessRelevant},
        {"textAgree", &m.textAgree}, {"textBack", &m.textBack}, {"textUpdateInfo", &m.textUpdateInfo},
        {"textButtonUpdate", &m.textButtonUpdate}};
    for (auto& [name, ref] : all) labels[name] = TextOf(*ref);
    // The remainder keeps the index inside the two-entry list even if the public field was set
    // directly: 1 gives "ru", and 3 % 2 = 1 gives "ru" too.
    j["language"] = loc->langs[static_cast<size_t>(loc->language) % loc->langs.size()];
  }
  j["labels"] = labels;
  j["distRenderingText"] = TextOf(menu->DistRendering);
  j["soundVolumeText"] = TextOf(menu->SoundVolume);
  j["sliderDistRendering"] = menu->SliderDistRendering ? menu->SliderDistRendering->value() : 0.0f;
  j["sliderVolume"] = menu->SliderVolume ? menu->SliderVolume->value() : 0.0f;
  // The JSON library turns a list of pairs that each start with a string into an object, so this
  // is keyed by button name.
  j["highlighted"] = {{"ButtonLangEn", Highlighted(*menu, menu->ButtonLangEn)},
                      {"ButtonLangRu", Highlighted(*menu, menu->ButtonLangRu)},
                      {"ButtonShadowOn", Highlighted(*menu, menu->ButtonShadowOn)},
                      {"ButtonShadowOff", Highlighted(*menu, menu->ButtonShadowOff)}};
  j["moneyText"] = TextOf(menu->TextMoney);
  j["name"] = menu->InputNamePlayer ? menu->InputNamePlayer->text() : "";
  j["serverText"] = TextOf(menu->TextServerAddresAndPort);
  j["PanelLoadScene"] = Shown(menu->PanelLoadScene.Get());
  j["PanelUpdateGame"] = Shown(menu->PanelUpdateGame.Get());
  // MenuUI::LateUpdate hides this button once when no server is chosen, so a dump taken before
  // that can still report it as shown.
  j["ButtonStartGame"] = menu->ButtonStartGame && Shown(menu->ButtonStartGame->gameObject());
  // Looked up by object name, so renaming the object in the scene breaks this entry without a
  // compile error.
  j["PanelSetting"] = Shown(world.Find("PanelSetting"));
  return j;
}

nlohmann::json InterfaceDump(engine::World& world) {
  return {{"hud", HudDump(world)}, {"menu", MenuDump(world)}};
}

}  // namespace game
