/*
 * Builds the shop's catalogue by reading three template folders in turn, one reader for each kind
 * of thing sold. The readers build a template through ReadTemplate, copy its figures out of the
 * component that holds them and append a ShopEntry to the shared list. Numbers and indices come
 * from the order of reading, so the order of folders and templates decides what each entry is
 * called. The functions at the end turn those numbers into template paths.
 */
#include "game/shop/shop_catalogue.h"

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/vehicle/drivetrain.h"
#include "game/foundation/weapon_parameters.h"
#include "game/foundation/weapon_types.h"
#include "game/shop/shop_item_other.h"

namespace game {

namespace {

// Builds the template, lets `read` look at it and destroys it before anything in it wakes.
void ReadTemplate(engine::World& world, const std::string& path, const std::function<void(engine::GameObject&)>& read) {
  // A path without a template, or one that fails to build, never reaches read, so callers must set
  // beforehand whatever an entry needs in that case.
  if (!world.resources().HasTemplate(path)) return;
  world.Build([&]() -> engine::GameObject* {
    engine::GameObject* o = world.Instantiate(path);
    if (!o) return nullptr;
    o->SetActive(false);  // inactive while building: Awake and OnEnable never run
    world.Destroy(o);     // and OnDestroy neither, as nothing in it woke
    read(*o);
    return nullptr;
  });
}

template <class T>
T* Find(engine::GameObject& o) {
  // The true lets the search include inactive objects; ReadTemplate has already switched the
  // object off, so the component would be missed without it.
  return o.GetComponentInChildren<T>(true);
}

void ReadWeapons(engine::World& world, ShopCatalogue& out) {
  int perType[kShopVehicleCategory] = {};
  for (const std::string& path : world.resources().List("PrefWeapons")) {
    ReadTemplate(world, path, [&](engine::GameObject& o) {
      const WeaponParameters* w = Find<WeaponParameters>(o);
      if (!w) return;  // the rocket and anything else without a record
      int type = w->Type();
      // The type indexes perType below, so only 0 to 4 may pass.
      if (type < 0 || type >= kShopVehicleCategory) return;
      ShopEntry e;
      e.kind = ShopKind::Weapon;
      e.category = type;
      // Counted only after the checks, so a skipped template uses up no number: the third accepted
      // weapon of type 0 gets number 3, whatever its own record says.
      e.number = ++perType[type];
      e.path = path;
      // The name is looked up by the record's own Number, not by the position counted above.
      e.title = std::string(WeaponMemberName(type, w->Number()));
      e.hasData = true;
      e.price = w->Price;
      e.first = static_cast<float>(w->damage);
      e.second = static_cast<float>(w->rounds_store);
      e.third = w->fire_rate;
      e.typeWeapon = type;
      e.amountRays = w->amount_rays;
      e.maxRoundsTotal = w->MaxRoundsTotal;
      e.icon = w->IconWeapon;
      out.entries.push_back(e);
    });
  }
}

void ReadVehicles(engine::World& world, ShopCatalogue& out) {
  // The count is also the highest number tried, so the cars must be numbered from 1 without gaps.
  int count = 0;
  for (const std::string& path : world.resources().List("PrefCar")) {
    if (world.resources().HasTemplate(path)) ++count;
  }
  for (int n = 1; n <= count; ++n) {
    std::string path = ShopVehicleTemplate(n);
    if (!world.resources().HasTemplate(path)) continue;
    ShopEntry e;
    e.kind = ShopKind::Vehicle;
    e.category = kShopVehicleCategory;
    e.number = n;
    e.path = path;
    ReadTemplate(world, path, [&](engine::GameObject& o) {
      const engine::Drivetrain* d = Find<engine::Drivetrain>(o);
      // Set before the check, so a template without a Drivetrain still has a title in its cell.
      e.title = o.name();
      if (!d) return;
      e.hasData = true;
      e.price = d->Price;
      e.first = d->maxPower;
      e.second = d->Acceleration;
      e.third = static_cast<float>(d->Armor);
      e.icon = engine::Sprite{d->IconVehicle, {256, 128}};
    });
    out.entries.push_back(e);
  }
}

void ReadItems(engine::World& world, ShopCatalogue& out) {
  int n = 0;
  for (const std::string& path : world.resources().List("ShopOther")) {
    if (!world.resources().HasTemplate(path)) continue;
    ShopEntry e;
    e.kind = ShopKind::Item;
    e.category = kShopItemCategory;
    e.number = ++n;
    e.path = path;
    ReadTemplate(world, path, [&](engine::GameObject& o) {
      const ShopItempOther* item = Find<ShopItempOther>(o);
      e.title = o.name();
      if (!item) return;
      e.hasData = true;
      e.price = item->Price;
      e.maxItem = item->MaxItem;
      e.icon = item->Icon;
    });
    // Added even when the item data was not found, so the numbering stays in step with the folder.
    out.entries.push_back(e);
  }
}

}  // namespace

// An unknown category gives an empty list.
std::vector<int> ShopCatalogue::Category(int category) const {
  std::vector<int> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].category == category) out.push_back(static_cast<int>(i));
  }
  return out;
}

ShopCatalogue BuildShopCatalogue(engine::World& world) {
  ShopCatalogue c;
  // The order of these calls fixes the indices: with 4 weapons and 3 vehicles, the first item has
  // index 7.
  ReadWeapons(world, c);
  ReadVehicles(world, c);
  ReadItems(world, c);
  return c;
}

std::string ShopVehicleTemplate(int n) { return "PrefCar/Car_" + std::to_string(n); }
std::string ShopWeaponPreview(int type, int n) {
  return "ShopSubject/Shop_weapon_" + std::to_string(type) + "_" + std::to_string(n);
}
std::string ShopVehiclePreview(int n) { return "ShopSubject/Shop_Car_" + std::to_string(n); }
std::string ShopItemPreview(int n) { return "ShopOther/Item_" + std::to_string(n); }

}  // namespace game
