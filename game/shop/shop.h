#pragma once
// Shop: the in-game store on the HUD's shop panel. It sells, for the saved balance "playerMoney",
// weapons of the five types, ammunition for the weapon carried of a type, vehicles (bought once,
// then delivered beside the player for a fee) and items (the medicine kit).
//
// Contract:
// - Lives on PanelShop; the HUD's OpenShop shows and hides it. Awake (the first showing) builds
//   the catalogue once (shop_catalogue.h), one cell per entry, and takes the five localised
//   button texts. The first showing also finds the HUD on the main camera's root and registers
//   itself there (_shop). Showing hides the on-foot controls and switches the shop camera on;
//   hiding switches it off and brings the on-foot controls back unless the car controls show.
// - Two snapping scroll lists: categories (7 positions 1 - i / (c - 1) on the bar, 1 = top) and
//   the items of the chosen category (1 - j / (m - 1)). A list that slows below 10 units/s snaps
//   its bar to the nearest position; a category is read when its bar is within 0.01 of it, an
//   item previewed when its bar has arrived (within kArrived) at it. A press on a category or an
//   item cell scrolls its list to it (how scripts drive the shop).
// - One action button (ButtonUse). Each state update removes its previous action first, so one
//   press runs exactly one action, on the entry it was made for (a press while the list is still
//   moving to another entry does nothing):
//     weapon  not bought: "$ price", textBuy -> buy; bought, not carried: textChoose -> choose;
//             carried: stock "s/max" and, below the maximum, "$ price/20" with
//             textAmmunition + " +50" (or " +" max when max <= 50) -> +50 rounds capped at max;
//             at the maximum textMaximum, no action.
//     vehicle bought: "$ price/25", textDeliver -> deliver; else "$ price", textBuy -> buy.
//             Without a local networked player the button stays hidden (and a log line says so).
//     item    stock "owned/MaxItem"; at MaxItem textMaximum, else "$ price", textBuy -> buy.
// - Buying with too little money changes nothing: the sound sndNoMoney, the state "TextMoney" on
//   the HUD money text's animator and the log line "=== Недостаточно денег! ===" (for a delivery
//   "=== Недостаточно денег для доставки! ==="). Short money for ammunition does nothing.
// - Delivery charges price/25 and asks the server for the car (shop_delivery.h): the server makes
//   it beside the player and takes the player's previous car away quietly, without a blast.
//   SpawnVehicle follows the newest car this device drives.
// - Every amount is read from and written to the saved preferences at once, no cached copy.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/sprite.h"
#include "game/shop/shop_catalogue.h"

namespace engine {
class Animator;
class Button;
class Camera;
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Scrollbar;
class Text;
}  // namespace engine

namespace game {

class UI_element;
class PlayerController;
class PlayerNet;

// What the action button does right now (also what the dump reports).
enum class ShopAction { None, Buy, Choose, Ammunition, Maximum, Deliver };
const char* ShopActionName(ShopAction a);

// A list's scroll area, its bar and its content.
struct ShopList {
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::ScrollRect> scroll;
  engine::Ref<engine::Scrollbar> bar;
  float spacing = 0;  // between cells
  float padding = 0;  // above the first and below the last cell
};

class Shop : public engine::Component {
 public:
  static constexpr int kNoPreview = 999;
  static constexpr float kSnapSpeed = 10;      // below this a list snaps
  static constexpr float kArrived = 1e-4f;     // bar this close to a position counts as there
  static constexpr float kHighlightScale = 1.3f;
  static constexpr float kStandTurn = 10;      // degrees per second
  static constexpr float kStandYaw = 135;
  // Bar scales, [0] weapons, [1] vehicles.
  static constexpr float maxParametersFirst[2] = {130, 600};
  static constexpr float maxParametersSecond[2] = {100, 3};
  static constexpr float maxParametersThird[2] = {0.04f, 1500};

  // --- scene references ---
  ShopList TypeObject;    // ContentTypeObject, ScrollTypeObject, ScrollbarTypeObject
  ShopList SelectObject;  // ContentSelectObject, ScrollObject, ScrollbarObject
  std::string CellTemplate = "PrefShop/CellObject";  // copied once per entry; child 0 holds the icon
  engine::Ref<engine::GameObject> PointSubject;      // the preview stand
  engine::Ref<engine::Camera> CameraShop;
  engine::Ref<engine::Text> TextPrice, TextAmmunition, TemtParametersFirst, TextParametersSecond, TextParametersThird;
  engine::Ref<engine::Image> ImageParametersFirst, ImageParametersSecond, ImageParametersThird;
  engine::Ref<engine::GameObject> PanelParameters;   // the figures panel
  engine::Ref<engine::Image> ParametrsIcon;
  engine::Sprite IconParametrsWeapon, IconParametrsVehicle;
  engine::Ref<engine::Button> ButtonUse;
  std::string sndSlider = "Sound/Shop/SndSlider";
  std::string sndBuyItem = "Sound/Shop/SndBuyItem";
  std::string sndNoMoney = "Sound/Shop/SndNoMoney";

  // --- selection and display state ---
  int idSelectedTypeObject = 0;
  int idObject = 0;       // catalogue index of the selected entry
  int idObjectCell = 0;   // its cell within the shown category
  std::string idGetSetObj;
  int idObjectCellTemp = kNoPreview;
  bool ReadData = false;
  std::vector<float> ValueEachElement, ValueEachElementObj;
  engine::Vec3 localScale{kHighlightScale, kHighlightScale, 1};
  engine::Ref<engine::GameObject> SpawnVehicle;  // the last vehicle delivered to this player

  // --- the five texts of the button ---
  std::string textDeliver, textAmmunition, textMaximum, textChoose, textBuy;

  // --- bound to scene buttons ---
  void SelectCategory(int category);  // scrolls the category list to it
  void SelectCell(int cell);          // scrolls the item list to that shown cell
  void PressUse();                    // the action button's current action

  // --- read by the dump and tests ---
  const ShopCatalogue& catalogue() const { return catalogue_; }
  const std::vector<engine::Ref<engine::GameObject>>& cells() const { return cells_; }
  const std::vector<int>& shownCells() const { return shown_; }  // catalogue indices of _CellObject
  ShopAction action() const { return action_; }
  std::array<float, 3> bars() const;
  int refusals() const { return refusals_; }
  const std::string& lastSound() const { return lastSound_; }
  engine::GameObject* standModel() const { return standModel_.Get(); }
  bool previewing() const { return idObjectCellTemp != kNoPreview; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Lists.
  void CategoryListFrame(float dt);
  void ItemListFrame(float dt);
  void ReadCategory();
  engine::Routine LayoutLater();
  void Recolour();
  // Preview and states.
  void Preview();
  void ShowModel(const std::string& path);
  void WeaponState();
  void VehicleState();
  void ItemState();
  void SetAction(ShopAction a, const std::string& label);
  void ShowPrice(bool shown, int price = 0);
  void ShowStock(bool shown, int have = 0, int max = 0);
  // Actions.
  void Buy();
  void Choose();
  void AddAmmunition();
  void DeliverVehicle(int n);
  void Refuse(const char* logLine);
  void Play(const std::string& clip);

  const ShopEntry* Selected() const;
  UI_element* Hud() const;
  PlayerController* LocalCharacter() const;
  PlayerNet* LocalNetPlayer() const;  // the local character's networked player
  void FindHud();

  ShopCatalogue catalogue_;
  std::vector<engine::Ref<engine::GameObject>> cells_;  // one per catalogue entry
  std::vector<engine::Ref<engine::Image>> icons_;        // each cell's icon
  std::vector<int> shown_;                               // _CellObject: catalogue indices shown
  ShopAction action_ = ShopAction::None;
  int actionEntry_ = -1;  // the catalogue index the action button's state was made for
  engine::Ref<engine::GameObject> standModel_;
  engine::Ref<UI_element> hud_;
  engine::Ref<engine::Animator> moneyAnimator_;
  int refusals_ = 0;
  std::string lastSound_;
  bool hudFound_ = false;
};

}  // namespace game
