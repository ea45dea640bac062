// Shop: the preview of the selected entry, the action button's states and the actions themselves
// (buy, choose, ammunition, delivery).
#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/character/player_controller.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"
#include "game/character/player_controller_links.h"
#include "game/shop/shop.h"
#include "game/shop/shop_delivery.h"
#include "game/shop/shop_names.h"
#include "game/shop/shop_prices.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

// An unset reference is skipped, so a state can be worked out even when the scene lacks one of its
// texts.
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
// Compares with the object's own flag, not its parents', so an element can be switched while the
// shop panel is hidden.
void SetShown(engine::GameObject* o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}
void SetFill(const engine::Ref<engine::Image>& i, float v) {
  if (i) i->SetFillAmount(v);
}

}  // namespace

// Gives the catalogue entry at idObject, or null when that index is outside the catalogue, so
// callers test the result before using it. The pointer looks into the catalogue's own storage and
// is fetched anew by each method rather than kept.
const ShopEntry* Shop::Selected() const {
  if (idObject < 0 || idObject >= static_cast<int>(catalogue_.entries.size())) return nullptr;
  return &catalogue_.entries[static_cast<size_t>(idObject)];
}

// Goes through the HUD, so the result is null both without a HUD and while the HUD has no
// character set.
PlayerController* Shop::LocalCharacter() const {
  UI_element* hud = Hud();
  return hud ? hud->_PlayerController.Get() : nullptr;
}

PlayerNet* Shop::LocalNetPlayer() const {
  PlayerController* pc = LocalCharacter();
  return pc ? pc->Net() : nullptr;
}

void Shop::Play(const std::string& clip) {
  // Recorded before the sound is requested, so lastSound() tells what the shop asked for whether
  // or not it is heard.
  lastSound_ = clip;
  PlayInterfaceSound(world(), clip);
}

// --- preview ---

void Shop::Preview() {
  const ShopEntry* e = Selected();
  // Set before the null test: the cell counts as previewed even if it has no entry, and
  // previewing() turns true.
  idObjectCellTemp = idObjectCell;
  if (!e) return;
  const int n = e->number;
  // The first figure is per ray, so it is multiplied by the ray count; a count of 0 stands for one
  // ray. With first = 10 and 8 rays the text shows 80 and the bar fills to 80 / 130, about 0.62.
  const int k = e->kind == ShopKind::Weapon && e->amountRays != 0 ? e->amountRays : 1;
  // Items leave these texts as they were, which does no harm because the panel holding them is
  // hidden for items.
  if (e->kind != ShopKind::Item) {
    SetText(TemtParametersFirst, e->hasData ? ShopFigure(static_cast<float>(k) * e->first) : "");
    SetText(TextParametersSecond, e->hasData ? ShopFigure(e->second) : "");
    SetText(TextParametersThird, e->hasData ? ShopFigure(e->third) : "");
  }
  // Changes only for weapons; while a vehicle or an item is shown it still holds the code of the
  // last weapon previewed.
  if (e->kind == ShopKind::Weapon) idGetSetObj = ShopWeaponCode(e->category, n);

  // Each preview starts from the same angle, however far the stand had turned for the previous
  // one.
  if (PointSubject) PointSubject->transform().SetLocalEulerAngles(engine::Vec3(0, kStandYaw, 0));
  switch (e->kind) {
    case ShopKind::Weapon:
      SetShown(PanelParameters.Get(), true);
      SetFill(ImageParametersFirst, static_cast<float>(k) * e->first / maxParametersFirst[0]);
      SetFill(ImageParametersSecond, e->second / maxParametersSecond[0]);
      // An inverse scale: the smaller the figure, the longer the bar. A third of 0.04 fills it and
      // 0.1 gives 0.4. Zero would divide by zero, so it shows an empty bar.
      SetFill(ImageParametersThird, e->third > 0 ? maxParametersThird[0] / e->third : 0);
      if (ParametrsIcon) ParametrsIcon->sprite = IconParametrsWeapon;
      ShowModel(ShopWeaponPreview(e->category, n));
      WeaponState();
      break;
    case ShopKind::Item:
      SetShown(PanelParameters.Get(), false);
      ShowModel(ShopItemPreview(n));
      ItemState();
      break;
    case ShopKind::Vehicle:
      SetShown(PanelParameters.Get(), true);
      SetFill(ImageParametersFirst, e->first / maxParametersFirst[1]);
      // Inverse here too, on the second figure: 3 fills the bar, 6 fills half of it.
      SetFill(ImageParametersSecond, e->second > 0 ? maxParametersSecond[1] / e->second : 0);
      SetFill(ImageParametersThird, e->third / maxParametersThird[1]);
      if (ParametrsIcon) ParametrsIcon->sprite = IconParametrsVehicle;
      ShowModel(ShopVehiclePreview(n));
      VehicleState();
      break;
  }
}

void Shop::ShowModel(const std::string& path) {
  // The old model goes before the path is checked, so an entry without a usable template leaves
  // the stand empty instead of showing the previous entry's model.
  if (engine::GameObject* old = standModel_.Get()) world().Destroy(old);
  standModel_ = nullptr;
  if (path.empty() || !PointSubject || !world().resources().HasTemplate(path)) return;
  engine::GameObject* m = world().Instantiate(path, engine::Vec3(0), engine::kIdentity, PointSubject.Get());
  if (!m) return;
  // Set in local space after parenting, so the model sits at the stand's origin and turns with it.
  m->transform().SetLocalPosition(engine::Vec3(0));
  m->transform().SetLocalRotation(engine::kIdentity);
  standModel_ = m;
}

// --- states ---

void Shop::SetAction(ShopAction a, const std::string& label) {
  // Stored even when there is no button, so action() and PressUse still work. actionEntry_ ties
  // the action to the entry selected at this moment.
  action_ = a;
  actionEntry_ = idObject;
  if (!ButtonUse) return;
  ButtonUse->onClick.RemoveAllListeners();
  if (engine::Text* text = engine::ui::LabelOf(ButtonUse.Get())) text->text = label;
  // These two states leave the button with a label and no listener.
  if (a == ShopAction::None || a == ShopAction::Maximum) return;
  // The listener tests the reference at press time, so it does nothing once the shop is gone. It
  // calls PressUse, which reads action_ again, instead of fixing the action here.
  engine::Ref<Shop> self(this);
  ButtonUse->onClick.AddListener([self] {
    if (self) self->PressUse();
  });
}

// Hiding leaves the old text in place; it is rewritten on the next showing.
void Shop::ShowPrice(bool shown, int price) {
  if (!TextPrice) return;
  SetShown(TextPrice->gameObject(), shown);
  if (shown) TextPrice->text = "$ " + std::to_string(price);
}

void Shop::ShowStock(bool shown, int have, int max) {
  if (!TextAmmunition) return;
  SetShown(TextAmmunition->gameObject(), shown);
  if (shown) TextAmmunition->text = std::to_string(have) + "/" + std::to_string(max);
}

void Shop::WeaponState() {
  const ShopEntry* e = Selected();
  if (!e || e->kind != ShopKind::Weapon) return;
  const std::string code = ShopWeaponCode(e->category, e->number);
  const bool bought = PlayerPrefs::Of(world()).GetInt(KeyWeaponsPurchased(code)) == 1;
  // Categories count from 0 but the selection keys from 1, hence the + 1. Only the last digit of
  // the saved value names the weapon: 23 means number 3 is carried, so this test works for
  // single-digit numbers.
  const bool carried = PlayerPrefs::Of(world()).GetInt(KeyWeaponsBought(e->category + 1)) % 10 == e->number;
  if (!bought) {
    ShowPrice(true, e->price);
    ShowStock(false);
    SetAction(ShopAction::Buy, textBuy);
  } else if (!carried) {
    ShowPrice(false);
    ShowStock(false);
    SetAction(ShopAction::Choose, textChoose);
  } else {
    const int stock = PlayerPrefs::Of(world()).GetInt(KeyWeaponTotalRounds(code));
    ShowStock(true, stock, e->maxRoundsTotal);
    if (stock < e->maxRoundsTotal) {
      ShowPrice(true, PriceRounds(e->price));
      SetAction(ShopAction::Ammunition, textAmmunition + AmmunitionSuffix(e->maxRoundsTotal));
    } else {
      ShowPrice(false);
      SetAction(ShopAction::Maximum, textMaximum);
    }
  }
  // VehicleState may have hidden the button, so the weapon and item states must show it again.
  if (ButtonUse) SetShown(ButtonUse->gameObject(), true);
}

void Shop::VehicleState() {
  const ShopEntry* e = Selected();
  if (!e || e->kind != ShopKind::Vehicle) return;
  ShowStock(false);
  if (PlayerPrefs::Of(world()).GetInt(KeyVehiclePurchased(e->number)) == 1) {
    ShowPrice(true, PriceDelivery(e->price));
    SetAction(ShopAction::Deliver, textDeliver);
  } else {
    ShowPrice(true, e->price);
    SetAction(ShopAction::Buy, textBuy);
  }
  // Only the button depends on the player; price and action are set either way. A direct PressUse
  // call can therefore still arrive, and DeliverVehicle looks for the player itself.
  const bool player = LocalNetPlayer() != nullptr;
  if (ButtonUse) SetShown(ButtonUse->gameObject(), player);
  if (!player) engine::log::Info("========= Нельзя создать, нет игрока на сцене!!! =========");
}

void Shop::ItemState() {
  const ShopEntry* e = Selected();
  if (!e || e->kind != ShopKind::Item) return;
  const int owned = PlayerPrefs::Of(world()).GetInt(KeyItemPurchased(e->number));
  ShowStock(true, owned, e->maxItem);
  // Uses >= so that a saved count above the maximum also ends in the Maximum state.
  if (owned >= e->maxItem) {
    ShowPrice(false);
    SetAction(ShopAction::Maximum, textMaximum);
  } else {
    ShowPrice(true, e->price);
    SetAction(ShopAction::Buy, textBuy);
  }
  if (ButtonUse) SetShown(ButtonUse->gameObject(), true);
}

// --- actions ---

void Shop::PressUse() {
  const ShopEntry* e = Selected();
  // If the button was made for entry 7 and idObject has since moved to 8, the press is dropped;
  // otherwise entry 8 would be bought while 7's price is on show. Entries without data can't be
  // acted on at all.
  if (!e || !e->hasData || actionEntry_ != idObject) return;
  switch (action_) {
    case ShopAction::Buy: Buy(); break;
    case ShopAction::Choose: Choose(); break;
    case ShopAction::Ammunition: AddAmmunition(); break;
    case ShopAction::Deliver: DeliverVehicle(e->number); break;
    case ShopAction::Maximum:
    case ShopAction::None: break;
  }
}

// The shared ending of Buy and DeliverVehicle when money is short. It touches no saved value, and
// refusals_ counts each call.
void Shop::Refuse(const char* logLine) {
  ++refusals_;
  Play(sndNoMoney);
  if (engine::Animator* a = moneyAnimator_.Get()) a->Play("TextMoney");
  engine::log::Info(logLine);
}

void Shop::Buy() {
  const ShopEntry* e = Selected();
  if (!e) return;
  const int balance = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  // An exact balance is enough: 500 against a price of 500 goes through and leaves 0.
  if (balance < e->price) {
    Refuse("=== Недостаточно денег! ===");
    return;
  }
  // A state that offers no purchase (bought weapon or vehicle, item at its maximum) sells nothing.
  switch (e->kind) {
    case ShopKind::Weapon: {
      const std::string key = KeyWeaponsPurchased(ShopWeaponCode(e->category, e->number));
      // Must stay ahead of the charge, or a second purchase of the same weapon would take the
      // money again.
      if (PlayerPrefs::Of(world()).GetInt(key) == 1) return;
      PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, balance - e->price);
      PlayerPrefs::Of(world()).SetInt(key, 1);
      // Runs after both writes because it reads the purchase back from the preferences; the button
      // then moves on from Buy.
      WeaponState();
      break;
    }
    case ShopKind::Vehicle: {
      const std::string key = KeyVehiclePurchased(e->number);
      if (PlayerPrefs::Of(world()).GetInt(key) == 1) return;
      PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, balance - e->price);
      PlayerPrefs::Of(world()).SetInt(key, 1);
      VehicleState();
      break;
    }
    case ShopKind::Item: {
      const std::string key = KeyItemPurchased(e->number);
      const int owned = PlayerPrefs::Of(world()).GetInt(key);
      if (owned >= e->maxItem) return;
      PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, balance - e->price);
      PlayerPrefs::Of(world()).SetInt(key, owned + 1);
      ItemState();
      // The character re-evaluates its medicine button when its remembered health changed.
      if (PlayerController* pc = LocalCharacter()) pc->CurrentHPTemp -= 1;
      break;
    }
  }
  // Reached only after a completed purchase, since refusals and already owned entries return
  // earlier.
  Play(sndBuyItem);
  Recolour();
}

// Saves the weapon as the one carried for its type, after checking again that it was bought.
// WeaponState then reads the new value back and moves on to the ammunition states. No money is
// involved.
void Shop::Choose() {
  const ShopEntry* e = Selected();
  if (!e || e->kind != ShopKind::Weapon) return;
  if (PlayerPrefs::Of(world()).GetInt(KeyWeaponsPurchased(ShopWeaponCode(e->category, e->number))) != 1) return;
  PlayerPrefs::Of(world()).SetInt(KeyWeaponsBought(e->category + 1), WeaponSelectionValue(e->category, e->number));
  WeaponState();
}

void Shop::AddAmmunition() {
  const ShopEntry* e = Selected();
  if (!e || e->kind != ShopKind::Weapon) return;
  const std::string key = KeyWeaponTotalRounds(ShopWeaponCode(e->category, e->number));
  const int stock = PlayerPrefs::Of(world()).GetInt(key);
  const int price = PriceRounds(e->price);
  const int balance = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  if (stock < e->maxRoundsTotal && balance >= price) {
    PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, balance - price);
    // The price doesn't depend on how many rounds fit: with 100 in stock and a maximum of 120, the
    // purchase adds 20 for the full price.
    PlayerPrefs::Of(world()).SetInt(key, std::min(stock + kRoundsPerPurchase, e->maxRoundsTotal));
    WeaponState();
    Play(sndBuyItem);
  }
  // Runs even when nothing was bought, so the character's count is refreshed on every press that
  // gets here.
  if (PlayerController* pc = LocalCharacter()) pc->RecalcQuantity();
}

// Expects a vehicle that is already bought: VehicleState offers Deliver only then, and it isn't
// tested again here. The price comes from the selected entry, while n only names the vehicle in
// the request; PressUse passes that same entry's number.
void Shop::DeliverVehicle(int n) {
  const ShopEntry* e = Selected();
  if (!e || e->kind != ShopKind::Vehicle) return;
  const int price = PriceDelivery(e->price);
  const int balance = PlayerPrefs::Of(world()).GetInt(KeyPlayerMoney);
  if (balance < price) {
    Refuse("=== Недостаточно денег для доставки! ===");
    return;
  }
  PlayerNet* player = LocalNetPlayer();
  if (!player) return;  // the button is hidden then; nothing is charged
  PlayerPrefs::Of(world()).SetInt(KeyPlayerMoney, balance - price);
  // The previous vehicle (SpawnVehicle) goes on the server as the new one is made there.
  RequestVehicleDelivery(*player, n);
  Play(sndBuyItem);
}

}  // namespace game
