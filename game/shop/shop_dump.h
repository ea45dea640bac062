#pragma once
// The "shop" section of the automation dump: what the shop shows right now.
//   {} when the scene has no shop; else
//   open          the panel is shown          built     the catalogue exists (first showing done)
//   category      idSelectedTypeObject        read      the item list holds that category
//   cell          idObjectCell                idObject  its catalogue index
//   selected      the selected cell's object name ("CellWeapon_0_1")
//   previewed     the selected cell was previewed (idObjectCellTemp == idObjectCell)
//   action        "buy" | "choose" | "ammunition" | "maximum" | "deliver" | "none"
//   button        the action button's label, buttonShown whether it shows
//   price, stock  the price and stock lines as shown, null while hidden
//   figures       the three figure texts, figuresShown the figures panel shown
//   bars          the three bars' fill amounts
//   idGetSetObj   weapon code of the selected weapon
//   model         the object on the preview stand, or null; standYaw its stand's turn (degrees)
//   camera        the shop camera is on
//   cells         the shown cells in order: name, icon colour ("#FFFFFFFF" bought, black not), scale
//   refusals      refusals for short money so far, lastSound the last shop sound,
//   moneyTextState the HUD money text's animator state ("TextMoney" after a refusal)
//   spawnVehicle  name of the vehicle last delivered to this player, or null
//   catalogue     entries per category, [7 counts]
#include <nlohmann/json.hpp>

namespace engine {
class App;
class World;
}  // namespace engine

namespace game {

nlohmann::json ShopDump(engine::World& world);
void InstallShopDump(engine::App& app);

}  // namespace game
