#pragma once
// The shop's catalogue: one entry per thing it sells, read once from the game's templates.
//
//   categories 0..4  the weapon templates of "PrefWeapons" (WeaponParameters), type = category,
//                    in the folder's name order; n = position among the weapons of that type
//   category 5       the vehicle templates "PrefCar/Car_1".."PrefCar/Car_N" (Drivetrain), N = the
//                    number of templates in "PrefCar"; n = the number in the name
//   category 6       the item templates of "ShopOther" (ShopItempOther), in name order; n = position
//
// The sequence is all weapons, then all vehicles, then all items; an entry's position in it is its
// catalogue index (idObject). Templates are read without being woken: each is built, read and
// destroyed inside one World::Build, so no collider, body or network entity ever comes up.
// A weapon folder template without a WeaponParameters record (the rocket) is left out; a template
// without its shop data keeps its place and shows no figures (hasData false).
#include <string>
#include <vector>

#include "engine/ui/sprite.h"

namespace engine {
class World;
}

namespace game {

inline constexpr int kShopCategories = 7;
inline constexpr int kShopVehicleCategory = 5;
inline constexpr int kShopItemCategory = 6;

enum class ShopKind { Weapon, Vehicle, Item };

struct ShopEntry {
  ShopKind kind = ShopKind::Weapon;
  int category = 0;   // 0..6
  int number = 1;     // n, 1-based within the category
  std::string path;   // the template it was read from
  std::string title;  // shown under the icon: the weapon's name, else the template object's name
  bool hasData = false;
  int price = 0;      // PriceSubject
  // The three figures (_ParametersFirst/Second/Third): weapons damage, magazine (rounds_store) and
  // time between shots (fire_rate); vehicles maximum engine power, Acceleration and Armor.
  float first = 0, second = 0, third = 0;
  int typeWeapon = 0, amountRays = 0, maxRoundsTotal = 0;  // weapons (_TypeWeapon, _AmountRays, _MaxRoundsTotal)
  int maxItem = 0;                                         // items (MaxItem)
  engine::Sprite icon;                                     // IconWeapon, IconVehicle or Icon
};

struct ShopCatalogue {
  std::vector<ShopEntry> entries;
  // Catalogue indices of the entries of one category, in catalogue order.
  std::vector<int> Category(int category) const;
};

ShopCatalogue BuildShopCatalogue(engine::World& world);

// Template paths the shop reads and shows.
std::string ShopVehicleTemplate(int n);          // "PrefCar/Car_" + n
std::string ShopWeaponPreview(int type, int n);  // "ShopSubject/Shop_weapon_" + type + "_" + n
std::string ShopVehiclePreview(int n);           // "ShopSubject/Shop_Car_" + n
std::string ShopItemPreview(int n);              // "ShopOther/Item_" + n

}  // namespace game
