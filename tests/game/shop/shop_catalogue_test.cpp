// The catalogue read from the game's own templates: weapons in catalogue order without the rocket,
// vehicles by number, the items of "ShopOther"; reading wakes nothing.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "engine/vehicle/drivetrain.h"
#include "game/content/shop_content.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/weapon_catalogue.h"
#include "game/shop/shop_catalogue.h"

namespace {

using namespace game;

// Each test builds a fresh world through this fixture, with preferences held in memory and the
// weapon and shop templates registered, then compares what BuildShopCatalogue returns with the
// weapon table or with cars made up on the spot. No vehicles are registered here, so a test that
// wants them must add their templates before it builds the catalogue. The bind member is made from
// the world and the store, so it stays declared after both and is destroyed before them.
struct Fixture {
  engine::World world;
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  ScopedPlayerPrefs bind{world, *store};
  Fixture() {
    RegisterWeaponContent(world);
    RegisterShopContent(world);
  }
};

TEST(ShopCatalogue, WeaponsInCatalogueOrderWithoutTheRocketThenItems) {
  Fixture f;
  ShopCatalogue c = BuildShopCatalogue(f.world);
  const auto& weapons = GameWeaponCatalogue();
  ASSERT_EQ(c.entries.size(), weapons.size() + 1);  // no cars registered here; one kit
  // Weapons fill the front of the list, so one index serves both tables.
  for (size_t i = 0; i < weapons.size(); ++i) {
    const ShopEntry& e = c.entries[i];
    EXPECT_EQ(e.kind, ShopKind::Weapon);
    EXPECT_EQ(e.category, weapons[i].type) << i;
    EXPECT_EQ(e.number, weapons[i].number) << i;
    EXPECT_EQ(e.price, weapons[i].price);
    // The three figures are floats whose meaning depends on the kind: damage, rounds_store and
    // fire rate for a weapon; power, acceleration and armour for a vehicle.
    EXPECT_EQ(e.first, static_cast<float>(weapons[i].damage));
    EXPECT_EQ(e.second, static_cast<float>(weapons[i].rounds_store));
    EXPECT_EQ(e.third, weapons[i].fire_rate);
    EXPECT_EQ(e.maxRoundsTotal, weapons[i].max_rounds_total);
    EXPECT_EQ(e.amountRays, weapons[i].amount_rays);
    EXPECT_EQ(e.title, weapons[i].name);
  }
  const ShopEntry& kit = c.entries.back();
  EXPECT_EQ(kit.kind, ShopKind::Item);
  EXPECT_EQ(kit.category, kShopItemCategory);
  EXPECT_EQ(kit.number, 1);
  EXPECT_TRUE(kit.hasData);
  EXPECT_EQ(kit.price, kMedicalKitPrice);
  EXPECT_EQ(kit.maxItem, kMedicalKitMax);
  EXPECT_EQ(kit.icon.name, "Icons/Items/MedicalKit");
  EXPECT_TRUE(c.Category(kShopVehicleCategory).empty());
}

TEST(ShopCatalogue, VehiclesByNumberAndTemplatesWithoutShopDataKeepTheirPlace) {
  Fixture f;
  // Registered out of order, so the ascending numbers checked below cannot come from registration
  // order.
  for (int n : {2, 1, 3}) {
    f.world.resources().RegisterTemplate(ShopVehicleTemplate(n), [n](engine::World& w) {
      engine::GameObject* car = w.CreateObject("Car_" + std::to_string(n));
      car->AddComponent<engine::BoxCollider>();
      // Car 3 gets no Drivetrain: it must still take its place in the list, but with hasData
      // false.
      if (n != 3) {
        auto* d = car->AddComponent<engine::Drivetrain>();
        d->Price = 1000 * n;
        d->Armor = 500 * n;
        d->maxPower = 100.0f * static_cast<float>(n);
        d->Acceleration = 1.5f;
        d->IconVehicle = "Icons/Cars/Car_" + std::to_string(n);
      }
      return car;
    });
  }
  ShopCatalogue c = BuildShopCatalogue(f.world);
  std::vector<int> cars = c.Category(kShopVehicleCategory);
  ASSERT_EQ(cars.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Category returns indexes into entries, not the entries themselves.
    const ShopEntry& e = c.entries[static_cast<size_t>(cars[static_cast<size_t>(i)])];
    EXPECT_EQ(e.number, i + 1);
    EXPECT_EQ(e.hasData, i + 1 != 3);
  }
  const ShopEntry& second = c.entries[static_cast<size_t>(cars[1])];
  // Car 2 by the formulas above: price 1000 * 2, power 100 * 2, armour 500 * 2.
  EXPECT_EQ(second.price, 2000);
  EXPECT_EQ(second.first, 200);
  EXPECT_EQ(second.second, 1.5f);
  EXPECT_EQ(second.third, 1000);
  EXPECT_EQ(second.icon.name, "Icons/Cars/Car_2");
  // Vehicles sit between the weapons and the items.
  EXPECT_EQ(c.entries.back().kind, ShopKind::Item);
  // Reading built and threw away every template without waking it: no collider is live.
  f.world.Frame(0.02f);
  EXPECT_TRUE(f.world.FindObjectsOfType<engine::BoxCollider>().empty());
}

}  // namespace
