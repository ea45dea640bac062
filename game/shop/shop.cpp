// Shop: lifecycle, the two snapping lists, the cells and their icons.
#include "game/shop/shop.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/visual/camera.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"
#include "game/shop/shop_delivery.h"
#include "game/shop/shop_names.h"
#include "game/shop/shop_saved_values.h"
#include "game/ui/interface_links.h"
#include "game/ui/localization.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

// Positions 1 - i / (count - 1) on a bar (1 = top); a single entry sits at the top.
std::vector<float> Positions(int count, bool zeroTiny) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    // With 5 entries the positions are 1, 0.75, 0.5, 0.25 and 0. The test on count keeps a single
    // entry from dividing by zero, and a count of 0 gives an empty list.
    float v = count > 1 ? 1.0f - static_cast<float>(i) / static_cast<float>(count - 1) : 1.0f;
    if (zeroTiny && v < 0.0001f) v = 0;
    out.push_back(v);
  }
  return out;
}

// The nearest position to a bar value (the first one on ties); 0 for an empty list.
int Nearest(const std::vector<float>& positions, float value) {
  int best = 0;
  float bestD = INFINITY;
  for (size_t i = 0; i < positions.size(); ++i) {
    float d = std::fabs(positions[i] - value);
    // The strict comparison keeps the earlier entry on a tie: a bar at 0.875 between 1 and 0.75
    // yields index 0.
    if (d < bestD) bestD = d, best = static_cast<int>(i);
  }
  return best;
}

// One frame of a list's snap toward a position; returns the new bar value.
float Snap(float bar, float target, float dt) {
  // Far from the target the bar covers a share of the remaining distance, so it slows as it nears:
  // at dt 0.02 a bar at 1 heading for 0.5 goes to 0.9. That alone would only creep closer, so the
  // last 0.01 is walked at a steady 0.1 per second, which lands exactly on the target and lets the
  // callers' bar != target test end the snap.
  if (std::fabs(bar - target) > 0.01f) return engine::Lerp(bar, target, 10 * dt);
  return engine::MoveTowards(bar, target, dt / 10);
}

// A list without a scroll counts as resting, and one without a bar reads as standing at the top,
// so the frame methods need no null checks of their own.
float Speed(const ShopList& l) { return l.scroll ? std::fabs(l.scroll->velocity().y) : 0.0f; }
float BarValue(const ShopList& l) { return l.bar ? l.bar->value() : 1.0f; }
void SetBar(const ShopList& l, float v) {
  if (l.bar) l.bar->SetValue(v);
}

}  // namespace

const char* ShopActionName(ShopAction a) {
  // None and a value outside the enumeration both leave the switch and end at "none".
  switch (a) {
    case ShopAction::Buy: return "buy";
    case ShopAction::Choose: return "choose";
    case ShopAction::Ammunition: return "ammunition";
    case ShopAction::Maximum: return "maximum";
    case ShopAction::Deliver: return "deliver";
    case ShopAction::None: break;
  }
  return "none";
}

void Shop::Awake() {
  catalogue_ = BuildShopCatalogue(world());
  CheckShopSavedValues(world(), catalogue_);

  // Category positions from the children of the category list.
  int categories = TypeObject.content ? TypeObject.content->transform().childCount() : kShopCategories;
  // Taken once here: the number of positions is the upper bound SelectCategory checks against, and
  // children added to the list later get none.
  ValueEachElement = Positions(categories, false);

  // One cell per entry under the item list: the icon at its native size, weapons turned 35 degrees.
  engine::GameObject* list = SelectObject.content ? SelectObject.content->gameObject() : nullptr;
  // Without a list or a template the loop still runs with null cells, so the catalogue stays
  // usable without its display.
  const bool canCopy = list && world().resources().HasTemplate(CellTemplate);
  for (size_t i = 0; i < catalogue_.entries.size(); ++i) {
    const ShopEntry& e = catalogue_.entries[i];
    engine::GameObject* cell = canCopy ? world().Instantiate(CellTemplate, engine::Vec3(0), engine::kIdentity, list) : nullptr;
    engine::Image* icon = nullptr;
    if (cell) {
      cell->SetName(ShopCellName(e));
      if (engine::Transform* t = cell->transform().Find("Text")) {
        if (auto* label = t->gameObject()->GetComponent<engine::Text>()) label->text = e.title;
      }
    }
    if (cell && cell->transform().childCount() > 0) {
      icon = cell->transform().GetChild(0)->gameObject()->GetComponent<engine::Image>();
    }
    if (icon) {
      icon->sprite = e.icon;
      icon->SetNativeSize();
      icon->transform().SetLocalEulerAngles(engine::Vec3(0, 0, e.kind == ShopKind::Weapon ? 35.0f : 0.0f));
    }
    if (cell) {
      cell->transform().SetLocalScale(engine::Vec3(1));
      // First state only; ReadCategory decides again which cells show once a category has come to
      // rest.
      cell->SetActive(e.kind == ShopKind::Weapon && e.category == 0);
      if (auto* b = cell->GetComponent<engine::Button>()) {
        // The listener holds a Ref and tests it, because a click may arrive when the shop is gone.
        // It keeps the catalogue index and looks up the place in the shown list at click time:
        // with cells 7, 8 and 9 on show, a tap on 8 becomes SelectCell(1), and a cell not on show
        // selects nothing.
        engine::Ref<Shop> self(this);
        int index = static_cast<int>(i);
        b->onClick.AddListener([self, index] {
          if (!self) return;
          const std::vector<int>& shown = self->shownCells();
          for (size_t j = 0; j < shown.size(); ++j) {
            if (shown[j] == index) self->SelectCell(static_cast<int>(j));
          }
        });
      }
    }
    // Null cells and icons are stored too: cells_, icons_ and catalogue_.entries share one index,
    // and skipping an entry would shift all the later ones.
    cells_.emplace_back(cell);
    icons_.emplace_back(icon);
  }

  LocalizedTexts& texts = LocalizedTexts::Of(world());
  textDeliver = texts.textDeliver;
  textAmmunition = texts.textAmmunition;
  textMaximum = texts.textMaximum;
  textChoose = texts.textChoose;
  textBuy = texts.textBuy;
  SetBar(TypeObject, 0.99f);
}

void Shop::FindHud() {
  if (hudFound_) return;
  // Set before the search, so the search runs once even when it finds no HUD; OnEnable and
  // OnDisable both cope with a null Hud().
  hudFound_ = true;
  engine::Camera* main = engine::Camera::Main(world());
  UI_element* hud = nullptr;
  if (main) hud = main->transform().root()->gameObject()->GetComponent<UI_element>();
  if (!hud) hud = InterfaceLinks::Of(world()).hud;
  if (!hud) return;
  hud_ = hud;
  hud->_shop = this;
  if (hud->TextPlayerMoney) moneyAnimator_ = hud->TextPlayerMoney->gameObject()->GetComponent<engine::Animator>();
}

UI_element* Shop::Hud() const { return hud_.Get(); }

void Shop::OnEnable() {
  FindHud();
  if (UI_element* hud = Hud()) {
    if (hud->PanelPlayerControll) hud->PanelPlayerControll->SetActive(false);
    hud->VeilForShop(true);
  }
  if (CameraShop) CameraShop->SetEnabled(true);
}

void Shop::OnDisable() {
  // Done before the early return below, so the shop's camera goes off even without a HUD.
  if (CameraShop) CameraShop->SetEnabled(false);
  UI_element* hud = Hud();
  if (hud) hud->VeilForShop(false);
  if (!hud || !hud->PanelPlayerControll) return;
  // A player sitting in a vehicle keeps the vehicle controls alone; the walking controls come back
  // only when that panel is not active.
  bool inCar = hud->PanelVehicleControl && hud->PanelVehicleControl->activeSelf();
  if (!inCar) hud->PanelPlayerControll->SetActive(true);
}

void Shop::Update() {
  float dt = world().time().deltaTime;
  // Runs before the item list because it may read a category and set ReadData, which lets the
  // items move in the same frame. While ReadData is false the item list stands still.
  CategoryListFrame(dt);
  if (ReadData) ItemListFrame(dt);
  // The vehicle last delivered to this player: the newest one this device drives.
  SpawnVehicle = NewestOwnVehicle(world());
  // The stand turns while it holds a model.
  if (PointSubject && standModel_) PointSubject->transform().Rotate(engine::Vec3(0, kStandTurn * dt, 0));
}

void Shop::SelectCategory(int category) {
  if (category < 0 || category >= static_cast<int>(ValueEachElement.size())) return;
  if (category != idSelectedTypeObject) {
    idSelectedTypeObject = category;
    Play(sndSlider);
  }
  // Cleared even when the same category is chosen again, so its items are read afresh on arrival.
  ReadData = false;
  // Leftover speed would carry the bar off the position set next, and CategoryListFrame would then
  // select whatever lies nearest.
  if (TypeObject.scroll) TypeObject.scroll->StopMovement();
  SetBar(TypeObject, ValueEachElement[static_cast<size_t>(category)]);
}

void Shop::SelectCell(int cell) {
  if (!ReadData || cell < 0 || cell >= static_cast<int>(ValueEachElementObj.size())) return;
  if (cell != idObjectCell) {
    idObjectCell = cell;
    Play(sndSlider);
  }
  // Choosing the cell already previewed leaves the mark alone, so its preview is not repeated.
  if (cell != idObjectCellTemp) idObjectCellTemp = kNoPreview;  // preview it once it is there
  if (SelectObject.scroll) SelectObject.scroll->StopMovement();
  SetBar(SelectObject, ValueEachElementObj[static_cast<size_t>(cell)]);
}

void Shop::CategoryListFrame(float dt) {
  if (ValueEachElement.empty()) return;
  float speed = Speed(TypeObject);
  float bar = BarValue(TypeObject);
  // While the list moves, the selection follows the bar and the items count as unread. Below
  // kSnapSpeed the snap joins in, so a slow drift is drawn to the nearest category before it has
  // fully stopped.
  if (speed != 0) {
    int sel = Nearest(ValueEachElement, bar);
    if (sel != idSelectedTypeObject) {
      idSelectedTypeObject = sel;
      Play(sndSlider);
    }
    ReadData = false;
  }
  if (speed < kSnapSpeed) {
    float target = ValueEachElement[static_cast<size_t>(idSelectedTypeObject)];
    if (bar != target) {
      bar = Snap(bar, target, dt);
      SetBar(TypeObject, bar);
    }
    // Uses the bar value after this frame's snap; ReadData keeps a resting list from being read
    // again each frame.
    if (std::fabs(bar - target) < 0.01f && !ReadData) ReadCategory();
  }
}

void Shop::ItemListFrame(float dt) {
  const int shown = static_cast<int>(shown_.size());
  float speed = Speed(SelectObject);
  float bar = BarValue(SelectObject);
  // Also entered at rest while a preview is pending, so that idObject is set for a freshly read
  // category nobody has scrolled.
  if (shown > 0 && (speed != 0 || idObjectCell != idObjectCellTemp)) {
    int sel = Nearest(ValueEachElementObj, bar);
    if (sel != idObjectCell) {
      idObjectCell = sel;
      Play(sndSlider);
    }
    // Holds only while a category's entries stand side by side in the catalogue: with the first at
    // 7, cell 2 means entry 9.
    idObject = shown_.front() + idObjectCell;
  }
  if (shown > 0 && speed < kSnapSpeed) {
    float target = ValueEachElementObj[static_cast<size_t>(idObjectCell)];
    if (bar != target) {
      bar = Snap(bar, target, dt);
      SetBar(SelectObject, bar);
    }
    if (std::fabs(bar - target) <= kArrived && idObjectCell != idObjectCellTemp) Preview();
  }
  // The selected cell grows while the list rests; everything else is at scale 1.
  for (int j = 0; j < shown; ++j) {
    engine::GameObject* c = cells_[static_cast<size_t>(shown_[static_cast<size_t>(j)])].Get();
    if (!c) continue;
    engine::Transform& t = c->transform();
    if (speed == 0 && j == idObjectCell) {
      // Growth is gradual, at 2 units per second toward localScale, but any movement of the list
      // drops the cell back to 1 at once.
      t.SetLocalScale(engine::MoveTowards(t.localScale(), localScale, 2 * dt));
    } else {
      t.SetLocalScale(engine::Vec3(1));
    }
  }
}

void Shop::ReadCategory() {
  // Every cell back to scale 1 and hidden; the category's cells shown in catalogue order.
  shown_.clear();
  for (size_t i = 0; i < cells_.size(); ++i) {
    engine::GameObject* c = cells_[i].Get();
    bool mine = catalogue_.entries[i].category == idSelectedTypeObject;
    // Recorded before the null check, so an entry without a cell still has its position and the
    // cell numbers keep matching the catalogue.
    if (mine) shown_.push_back(static_cast<int>(i));
    if (!c) continue;
    c->transform().SetLocalScale(engine::Vec3(1));
    c->SetActive(mine);
  }
  ValueEachElementObj = Positions(static_cast<int>(shown_.size()), true);
  ReadData = true;
  // Marks a preview as pending, so ItemListFrame shows the first item once the bar has arrived at
  // the top.
  idObjectCellTemp = kNoPreview;
  idObjectCell = 0;
  // ItemListFrame skips an empty list and would never replace the previous category's model and
  // figures, so they are cleared here.
  if (shown_.empty()) {
    // Nothing to sell here: no model, no figures, no action.
    ShowModel("");
    if (PanelParameters) PanelParameters->SetActive(false);
    ShowPrice(false);
    ShowStock(false);
    SetAction(ShopAction::None, "");
    if (ButtonUse) ButtonUse->gameObject()->SetActive(false);
  }
  SetBar(SelectObject, 1);  // the top at once, and again once the list has its height
  StartCoroutine(LayoutLater());
  Recolour();
}

engine::Routine Shop::LayoutLater() {
  co_await engine::WaitForSeconds(0.1f);
  engine::RectTransform* content = SelectObject.content.Get();
  if (!content) co_return;
  float height = 0, spacing = SelectObject.spacing;
  int n = 0;
  // Reads shown_ after the wait, so the height fits whichever category is on show by then. Three
  // cells of 100 with spacing 10 and padding 5 add up to 330, less the spacing after the last
  // cell, plus 10 of padding: 330.
  for (int i : shown_) {
    engine::GameObject* c = cells_[static_cast<size_t>(i)].Get();
    if (!c) continue;
    if (auto* r = c->GetComponent<engine::RectTransform>()) height += r->sizeDelta.y + spacing, ++n;
  }
  // Guarded so that an empty list does not get a negative height from the spacing.
  if (n > 0) height -= spacing;
  content->sizeDelta.y = height + SelectObject.padding * 2;
  SetBar(SelectObject, 1);
}

void Shop::Recolour() {
  int cat = idSelectedTypeObject;
  // Icons of this category keep their colour; ownership is shown for the others only.
  if (cat == kShopItemCategory) return;
  for (int i : shown_) {
    const ShopEntry& e = catalogue_.entries[static_cast<size_t>(i)];
    engine::Image* icon = icons_[static_cast<size_t>(i)].Get();
    if (!icon) continue;
    // Stays false for a kind that is neither weapon nor vehicle, and for a saved value other than
    // exactly 1, so those icons turn black.
    bool bought = false;
    if (e.kind == ShopKind::Weapon) {
      bought = PlayerPrefs::Of(world()).GetInt(KeyWeaponsPurchased(ShopWeaponCode(e.category, e.number))) == 1;
    } else if (e.kind == ShopKind::Vehicle) {
      bought = PlayerPrefs::Of(world()).GetInt(KeyVehiclePurchased(e.number)) == 1;
    }
    icon->color = bought ? engine::kColorWhite : engine::kColorBlack;
  }
}

std::array<float, 3> Shop::bars() const {
  // A missing image reads as an empty bar, so the result has three values in every case.
  auto fill = [](const engine::Ref<engine::Image>& i) { return i ? i->fillAmount() : 0.0f; };
  return {fill(ImageParametersFirst), fill(ImageParametersSecond), fill(ImageParametersThird)};
}

}  // namespace game
