// UI_element: start-up, the frame order, the player panel with the damage flash and the respawn
// flow, and the sky. The money display, the free-money gift and the panel toggles are in
// ui_element_money.cpp.
#include "game/ui/ui_element.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "game/character/player_controller.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/interface_links.h"

namespace game {

namespace {

// Calls SetActive only on a real change, because the frame code asks for the same state again and
// again.
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}
bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }

// The same rule as Show, for references to a component: it acts on the whole object that carries
// it.
template <class T>
void ShowOf(const engine::Ref<T>& c, bool shown) {
  if (c && c->gameObject()->activeSelf() != shown) c->gameObject()->SetActive(shown);
}
template <class T>
bool ShownOf(const engine::Ref<T>& c) {
  return c && c->gameObject()->activeSelf();
}

}  // namespace

void UI_element::Start() {
  // Read once here; later ad decisions use this copy, so a change to the saved value during play
  // is not seen by this code.
  noAds = PlayerPrefs::Of(world()).GetInt(KeyNoAds);
  // Before the menu has ever run ("firstStart" 0) nothing is saved yet; the menu's first-start
  // values stand in, so a direct start does not see a zero view distance or a muted game.
  bool menuRan = PlayerPrefs::Of(world()).GetInt(KeyFirstStart) != 0;
  int dist = menuRan ? PlayerPrefs::Of(world()).GetInt(KeyDistRendering) : 500;
  int volume = menuRan ? PlayerPrefs::Of(world()).GetInt(KeyAudioVol) : 100;
  if (engine::Camera* cam = engine::Camera::Main(world())) cam->farClipPlane = static_cast<float>(dist);
  if (DirectionalLight) {
    if (auto* sun = DirectionalLight->GetComponent<engine::Light>()) {
      // A saved 0 means soft shadows, and any other value turns them off.
      sun->shadows = PlayerPrefs::Of(world()).GetInt(KeyShadow) == 0 ? engine::LightShadows::Soft : engine::LightShadows::None;
    }
  }
  SetListenerVolume(world(), static_cast<float>(volume) / 100.0f);

  if (PanelTakingDamage) {
    for (int i = 0; i < 2 && i < PanelTakingDamage->transform().childCount(); ++i) {
      flash_[i] = PanelTakingDamage->transform().GetChild(i)->gameObject()->GetComponent<engine::Image>();
      // A fade of zero duration makes the images transparent at once, so no damage flash is
      // visible at the start.
      if (flash_[i]) flash_[i]->CrossFadeAlpha(0, 0);
    }
  }
  // Matches the text set on the next line, so a player who joins with 100 HP causes neither an
  // update nor a flash.
  currentHPTemp = 100;
  if (TextPlayerHP) TextPlayerHP->text = "100";

  Show(PanelVehicleControl, false);
  Show(PanelPlayerControll, true);
  currentPlayerMoney = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  PlayerMoneyTemp = static_cast<float>(currentPlayerMoney);
  if (TextPlayerMoney) TextPlayerMoney->text = std::to_string(currentPlayerMoney);
  ShowOf(_ElementsControlPhone.ButtonMedicine, false);
  timeAddFreeMoney = kFirstFreeMoney;

  if (InterfaceHooks::Of(world()).android) StartCoroutine(RequestAdsLater());
}

engine::Routine UI_element::RequestAdsLater() {
  co_await engine::WaitForSeconds(1.0f);
  if (noAds != 0) co_return;
  // The link is looked up after the wait, so an ads object that registers during the first second
  // is still found.
  if (AdsLink* ads = InterfaceLinks::Of(world()).ads) {
    ads->RequestBanner();
    ads->RequestInterstitial();
  }
}

void UI_element::SetLocalPlayer(PlayerController* controller) { _PlayerController = controller; }

void UI_element::OnEnable() { InterfaceLinks::Of(world()).hud = this; }

void UI_element::OnDisable() {
  InterfaceLinks& links = InterfaceLinks::Of(world());
  // Clears the link only if it still points here. If another HUD was enabled before this one was
  // disabled, its registration survives.
  if (links.hud == this) links.hud = nullptr;
}

void UI_element::Update() {
  engine::Input& input = world().input();
  if (input.GetKeyDown("L")) {
    // Despite its name, this holds the new lock state: an unlocked cursor gives true and is then
    // locked.
    bool visible = !input.cursorLocked();
    input.SetCursorLocked(visible);
  }
  if (textLetensy) textLetensy->text = std::to_string(Latency);
  PlayerInterface();
  MoneyDisplay();
  FreeMoney();
  FollowSky();
}

// Brings the player panel in line with the current player each frame. Without a player the panels
// are hidden once, with PanelWeapon's state serving as the marker. Without a PlayerNet it stops
// after the aim image, so health is not refreshed and a running respawn countdown stands still.
void UI_element::PlayerInterface() {
  PlayerController* pc = _PlayerController.Get();
  if (!pc) {
    if (Shown(PanelWeapon)) {
      Show(PanelWeapon, false);
      Show(JoystickRotationContainer, false);
      Show(PanelPlayerControll, false);
    }
    return;
  }
  if (!Shown(PanelWeapon)) {
    Show(PanelWeapon, true);
    Show(JoystickRotationContainer, true);
    Show(PanelPlayerControll, true);
  }
  ShowOf(ImageAim, pc->IDWeapon != 0);

  PlayerNet* net = pc->Net();
  if (!net) return;
  int health = net->CurrentHP();
  // currentHPTemp is the health last shown, and it must be updated only after the comparisons
  // below, which need the old value to tell a hit from healing.
  if (health != currentHPTemp) {
    if (TextPlayerHP) TextPlayerHP->color = health < 30 ? engine::kColorRed : engine::kColorWhite;
    if (health < currentHPTemp) {
      float before = static_cast<float>(currentHPTemp) / 100.0f;
      // The strength comes from the health before the hit, clamped to 0..1: a drop from 70 to 40
      // flashes at 1 - 0.7 = 0.3.
      float alpha = 1.0f - std::min(1.0f, std::max(0.0f, before));
      for (auto& f : flash_) {
        if (!f) continue;
        // The order matters: the first call jumps to the flash strength, the second fades from
        // there to nothing over one second.
        f->CrossFadeAlpha(alpha, 0);
        f->CrossFadeAlpha(0, 1);
      }
    }
    currentHPTemp = health;
    if (TextPlayerHP) TextPlayerHP->text = std::to_string(health);
  }

  if (health <= 0) {
    // Testing the panel makes this run once per death, so the video is requested once and not
    // every frame. Hiding the time text matters too: RespawnCountdown takes a hidden text as the
    // sign that a countdown is just beginning.
    if (!Shown(PanelPlayerRespawn)) {
      if (noAds == 0) {
        if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->RequestRewardBasedVideo();
      }
      Show(PanelPlayerRespawn, true);
      ShowOf(TextTimeResp, false);
    }
  } else if (Shown(PanelPlayerRespawn)) {
    Show(PanelPlayerRespawn, false);
  }

  if (timePlayerResp > 0) RespawnCountdown();
}

// Only sets the timer; PlayerInterface runs the countdown while it is above 0. The length also
// records which button was pressed, as RespawnCountdown tells 30 from 5 by it. Other ids change
// nothing.
void UI_element::PlayerResp(int id_button) {
  if (id_button == 0) {
    timePlayerResp = 5;
  } else if (id_button == 1) {
    timePlayerResp = 30;
  }
}

bool UI_element::RespawnCountdownShown() const { return ShownOf(TextTimeResp); }

void UI_element::SetRespawnButtonsShown(bool shown) {
  if (!PanelPlayerRespawn) return;
  engine::Transform& panel = PanelPlayerRespawn->transform();
  // Touches the first two children at most; anything after them in the panel keeps its state.
  for (int i = 0; i < 2 && i < panel.childCount(); ++i) {
    engine::GameObject* b = panel.GetChild(i)->gameObject();
    if (b->activeSelf() != shown) b->SetActive(shown);
  }
}

void UI_element::RespawnCountdown() {
  if (!ShownOf(TextTimeResp)) {
    // Has to be tested before the first subtraction, while the timer still holds the exact 5 or
    // 30.
    if (timePlayerResp > 5) {
      RespawnCharge();
    } else if (noAds == 0) {
      if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->ShowRewardBasedVideo();
    }
    ShowOf(TextTimeResp, true);
    SetRespawnButtonsShown(false);
  }
  timePlayerResp -= world().time().deltaTime;
  // The cast drops the fraction, so 4.9 shows as "4" and the last second shows "0".
  if (TextTimeResp) TextTimeResp->text = std::to_string(static_cast<int>(timePlayerResp));
  if (timePlayerResp <= 0) {
    // Exactly 0 stops PlayerInterface from calling this again until another button is pressed.
    timePlayerResp = 0;
    if (successfullyShowAds != 1) RespawnCharge();
    if (PlayerController* pc = _PlayerController.Get()) pc->RespPlayer();
    // The buttons were hidden when the countdown began, so they must be restored for the panel's
    // next opening.
    SetRespawnButtonsShown(true);
    Show(PanelPlayerRespawn, false);
  }
}

void UI_element::RespawnCharge() {
  // Subtracts in 64 bits so that a balance near the lower limit cannot wrap round to a large
  // positive one; the result is then held at INT32_MIN. A balance smaller than the charge becomes
  // negative.
  int64_t balance = static_cast<int64_t>(PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney)) - kRespawnCharge;
  PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, static_cast<int32_t>(std::max<int64_t>(balance, INT32_MIN)));
  PlayerController* pc = _PlayerController.Get();
  if (!pc || !PointSpawnPlayer) return;
  int n = PointSpawnPlayer->transform().childCount();
  // With no spawn points there is no valid index to draw, so the player stays in place.
  if (n <= 0) return;
  int i = world().random().Range(0, n - 1);
  pc->transform().SetPosition(PointSpawnPlayer->transform().GetChild(i)->position());
}

// The first frame with a player only stores the object, and the sky starts to follow on the next.
// It takes the player's x and z but keeps its own height, so jumping or climbing does not move it
// vertically.
void UI_element::FollowSky() {
  if (!playerObj) {
    if (PlayerController* pc = _PlayerController.Get()) playerObj = pc->gameObject();
    return;
  }
  if (!Skybox) return;
  engine::Vec3 p = playerObj->transform().position();
  engine::Vec3 s = Skybox->transform().position();
  Skybox->transform().SetPosition({p.x, s.y, p.z});
}

// Both images receive the same fades, so the first one present speaks for both; with none the
// result is 0.
float UI_element::FlashAlpha() const {
  for (auto& f : flash_) {
    if (f) return f->fadeAlpha();
  }
  return 0;
}

}  // namespace game
