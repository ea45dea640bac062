// UI_element: the money display with its change text, the free-money gift, and the shop, chat and
// ad controls.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/interface_links.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

// Tolerates an unset reference and leaves an object that is already in the wanted state alone, so
// callers may ask every frame.
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}
// An unset object counts as hidden. This reads the object's own switch, which `Show` sets.
bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }

// Counting speed of the money display, by the whole part of what is left to count.
float CountRate(float remaining) {
  // Dropping the fraction moves the thresholds: 1000.9 left still counts at 1000 per second. A
  // gain of 1000 takes about 2.3 s: 0.5 s down to 500, 0.8 s down to 100, then 1 s.
  long long r = static_cast<long long>(remaining);
  if (r > 1000) return 10000;
  if (r > 500) return 1000;
  if (r > 100) return 500;
  return 100;
}

}  // namespace

void UI_element::MoneyDisplay() {
  currentPlayerMoney = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  // Compared as floats because the count ends by assigning this same converted value; equality
  // means the display has caught up.
  if (static_cast<float>(currentPlayerMoney) == PlayerMoneyTemp) return;

  engine::Text* change = TextChangeMoneyPlayer.Get();
  // An empty change text marks the start of a count. It stays filled until the count ends, so a
  // balance that moves meanwhile only shifts the target, without a second text or sound.
  if (change && change->text.empty()) {
    RunMoneyGuard(world());
    // Read again after the guard, so the change text and the target both use the balance as it
    // stands after that call.
    currentPlayerMoney = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
    // Restart the indicator so its fade starts over.
    change->gameObject()->SetActive(false);
    change->gameObject()->SetActive(true);
    int d = engine::RoundToInt(static_cast<float>(currentPlayerMoney) - PlayerMoneyTemp);
    if (d <= 0) {
      change->text = std::to_string(d);
      change->color = engine::kColorRed;
    } else {
      change->text = "+" + std::to_string(d);
      change->color = engine::kColorYellow;
      PlayInterfaceSound(world(), AddMoney);
    }
    change->CrossFadeAlpha(1, 0);
    change->CrossFadeAlpha(0, 1);
  }

  float target = static_cast<float>(currentPlayerMoney);
  float left = target - PlayerMoneyTemp;
  float step = CountRate(std::fabs(left)) * world().time().deltaTime;
  // The last step lands exactly on the target, which the equality tests here and at the top rely
  // on. At 100 per second and a 0.02 s frame the step is 2, so 1.5 left snaps.
  if (std::fabs(left) <= step) {
    PlayerMoneyTemp = target;
  } else {
    PlayerMoneyTemp += left > 0 ? step : -step;
  }
  if (TextPlayerMoney) TextPlayerMoney->text = std::to_string(engine::RoundToInt(PlayerMoneyTemp));
  // Emptying the text lets the next balance change announce itself.
  if (PlayerMoneyTemp == target && change) change->text.clear();
}

// The gift button's visibility is the state: hidden while the timer runs, shown while a video
// result is awaited. With `noAds` set, the button is shown, the gift paid and the button hidden
// within one call.
void UI_element::FreeMoney() {
  if (timeAddFreeMoney > 0) {
    timeAddFreeMoney -= world().time().deltaTime;
    // The ring fills as the time runs out. The first wait is 15 s of a 180 s scale, so it starts
    // at about 0.92; later waits start at 0.
    if (TimeFreeMoney) TimeFreeMoney->SetFillAmount(1 - timeAddFreeMoney / kFreeMoneyPeriod);
  }
  if (!ButtonTakeMoney) return;  // a scene without the gift's button has no gift
  if (timeAddFreeMoney <= 0 && !Shown(ButtonTakeMoney)) {
    // Cleared before the request, so a result left from an earlier video cannot pay this gift.
    successfullyShowAds = 0;
    if (noAds == 0) {
      if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->RequestRewardBasedVideo();
    }
    if (TimeFreeMoney) TimeFreeMoney->gameObject()->SetActive(false);
    Show(ButtonTakeMoney, true);
  }
  if (Shown(ButtonTakeMoney)) {
    // Zero means no result yet. A result of 1 pays; any other value closes the offer unpaid and
    // restarts the wait.
    if (noAds == 0 && successfullyShowAds == 0) return;
    if (successfullyShowAds == 1 || noAds != 0) {
      // Summed in 64 bits and capped: 2147483000 + 1000 would not fit the stored 32-bit balance.
      int64_t balance = static_cast<int64_t>(PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney)) + kFreeMoney;
      PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, static_cast<int32_t>(std::min<int64_t>(balance, INT32_MAX)));
    }
    successfullyShowAds = 0;
    Show(ButtonTakeMoney, false);
    if (TimeFreeMoney) TimeFreeMoney->gameObject()->SetActive(true);
    timeAddFreeMoney = kFreeMoneyPeriod;
  }
}

// Pays nothing itself; `FreeMoney` pays once the video's result arrives in `successfullyShowAds`.
void UI_element::ShowAdsTakeMoney() {
  if (noAds != 0) return;
  if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->ShowRewardBasedVideo();
}

void UI_element::OpenShop() {
  bool open = !Shown(PanelShop);
  Show(PanelShop, open);
  Show(ButtonShop, !open);
  if (noAds == 0) {
    if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->ShowBanner(!open);
  }
}

// Each part gets a canvas group of its own that hides it and lets the pointer through while the
// shop is open, so whatever shows or hides them meanwhile (the money gift, a car nearby) needs no
// care, and they come back as they then are.
void UI_element::VeilForShop(bool open) {
  if (!open) {
    // Veils are switched off rather than removed, so the next opening reuses them.
    for (engine::Ref<engine::CanvasGroup>& veil : shopVeils_) {
      if (veil) veil->SetEnabled(false);
    }
    return;
  }
  if (!PanelShop || !PanelShop->transform().parent()) return;
  engine::Transform& canvas = *PanelShop->transform().parent();
  // Only direct children of the canvas are compared, so an entry of `shownOverShop` nested deeper
  // does not keep its parent from being veiled.
  for (int i = 0; i < canvas.childCount(); ++i) {
    engine::GameObject* part = canvas.GetChild(i)->gameObject();
    bool kept = part == PanelShop.Get();
    for (const engine::Ref<engine::GameObject>& k : shownOverShop) kept |= k.Get() == part;
    if (kept) continue;
    engine::CanvasGroup* veil = nullptr;
    for (engine::Ref<engine::CanvasGroup>& v : shopVeils_) {
      if (v && v->gameObject() == part) veil = v.Get();
    }
    if (!veil) {
      veil = part->AddComponent<engine::CanvasGroup>();
      veil->alpha = 0;
      veil->interactable = false;
      veil->blocksRaycasts = false;
      shopVeils_.emplace_back(veil);
    }
    veil->SetEnabled(true);
  }
}

void UI_element::OpenClosedChat() {
  bool open = !Shown(PanelChat);
  Show(PanelChat, open);
  if (noAds == 0) {
    if (AdsLink* ads = InterfaceLinks::Of(world()).ads) ads->ShowBanner(!open);
  }
  // The player list is rebuilt on each opening and left alone on closing.
  if (!open || !PanelPlayers) return;

  engine::Transform& list = PanelPlayers->transform();
  // Rows are gathered first, so destroying them cannot disturb the walk by child index.
  std::vector<engine::GameObject*> old;
  for (int i = 0; i < list.childCount(); ++i) old.push_back(list.GetChild(i)->gameObject());
  for (engine::GameObject* row : old) {
    if (row != textPlayerName.Get()) world().Destroy(row);
  }
  const engine::Text* pattern = textPlayerName ? textPlayerName->GetComponent<engine::Text>() : nullptr;
  PlayerRoster* roster = InterfaceLinks::Of(world()).roster;
  std::vector<std::string> names = roster ? roster->GetNamePlayers() : std::vector<std::string>();
  // Without a roster there are no rows; 30 names give 21.
  int rows = std::min<int>(kMaxPlayerRows, static_cast<int>(names.size()));
  for (int i = 0; i < rows; ++i) {
    engine::Text* row = engine::ui::CreateText(world(), "textPlayerName", PanelPlayers.Get(), names[i]);
    if (pattern) {
      row->fontSize = pattern->fontSize;
      row->color = pattern->color;
      row->alignment = pattern->alignment;
      row->fontStyle = pattern->fontStyle;
      if (auto* from = textPlayerName->GetComponent<engine::RectTransform>()) {
        engine::ui::Rect(row->gameObject())->sizeDelta = from->sizeDelta;
      }
    }
    engine::RectTransform* rt = engine::ui::Rect(row->gameObject());
    rt->anchorMin = rt->anchorMax = engine::Vec2(0.5f, 0);
    rt->pivot = engine::Vec2(0.5f, 0);
    // Uses the row height, so the template's size must be copied before this. Rows stack upward
    // from the bottom edge: with a height of 20 they sit at 4, 26 and 48.
    rt->anchoredPosition = engine::Vec2(0, 4 + static_cast<float>(i) * (rt->sizeDelta.y + 2));
    row->gameObject()->transform().SetLocalScale(engine::Vec3(1));
    row->gameObject()->SetActive(true);
  }
}

void UI_element::DestroyAds() {
  if (noAds != 0) return;
  AdsLink* ads = InterfaceLinks::Of(world()).ads;
  if (!ads) return;
  ads->DestroyBanner();
  ads->ShowInterstitial();
}

}  // namespace game
