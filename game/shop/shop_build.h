#pragma once
// The shop's scene content: fills the HUD's PanelShop with the shop's layout and puts the Shop
// component on it, and builds the preview stand with its camera away from the city.
//
// Layout (reference 1280 x 720): a dark column on the left with the category list (7 entries,
// ButtonTypeObject_0..6) and the item list (cells CellWeapon_t_n, CellCar_n, CellItem_n, from the
// template "PrefShop/CellObject": a button whose child 0 "Icon" shows the entry's icon and child 1
// "Text" its name); on the right the preview seen through the shop camera, the figures panel
// (PanelParameters: ParametrsIcon, three numbers and three bars) and, below it, the price line
// (TextPrice), the stock line (TextAmmunition) and the action button (ButtonUse).
namespace engine {
class World;
}

namespace game {

class Shop;
class UI_element;

inline constexpr char kShopCellTemplate[] = "PrefShop/CellObject";

// Registers the cell template (once per world).
void RegisterShopCellTemplate(engine::World& world);
// Needs the HUD's PanelShop; returns nullptr without it.
Shop* BuildShop(engine::World& world, UI_element& hud);

}  // namespace game
