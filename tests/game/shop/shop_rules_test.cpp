// The shop's arithmetic and the mending of saved values it cannot sell from.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/prefs/prefs_store.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/shop/shop_catalogue.h"
#include "game/shop/shop_names.h"
#include "game/shop/shop_prices.h"
#include "game/shop/shop_saved_values.h"

namespace {

using namespace game;

// Fixed inputs are run through the shop's price and naming helpers, which are plain calls needing
// no world. The last test alone binds preferences to a world, writes stock and item counts there,
// and lets CheckShopSavedValues correct them against the limits in SmallCatalogue.
TEST(ShopPrices, AmmunitionAndDeliveryDropTheFraction) {
  // The rows sit around the divisors 20 and 25: a price of 24 gives 24 / 20 = 1 and 24 / 25 = 0,
  // while 25 gives 1 for both.
  struct Case {
    int price, rounds, delivery;
  } cases[] = {{300, 15, 12}, {19, 0, 0}, {1000, 50, 40}, {24, 1, 0}, {25, 1, 1}, {0, 0, 0}, {15000, 750, 600}};
  for (const Case& c : cases) {
    EXPECT_EQ(PriceRounds(c.price), c.rounds) << c.price;
    EXPECT_EQ(PriceDelivery(c.price), c.delivery) << c.price;
  }
}

TEST(ShopPrices, AmmunitionSuffixNamesFiftyOrTheSmallerMaximum) {
  EXPECT_EQ(AmmunitionSuffix(170), " +50");
  EXPECT_EQ(AmmunitionSuffix(51), " +50");
  EXPECT_EQ(AmmunitionSuffix(50), " +50");
  EXPECT_EQ(AmmunitionSuffix(30), " +30");
  EXPECT_EQ(AmmunitionSuffix(10), " +10");
}

TEST(ShopNames, FiguresInPlainDecimal) {
  EXPECT_EQ(ShopFigure(18), "18");
  EXPECT_EQ(ShopFigure(96), "96");
  // 0.3f has no exact binary form, so the text must be rounded rather than show the stray digits.
  EXPECT_EQ(ShopFigure(0.3f), "0.3");
  EXPECT_EQ(ShopFigure(0.085f), "0.085");
  EXPECT_EQ(ShopFigure(1.5f), "1.5");
  // NaN has no decimal form and must come out as a plain zero.
  EXPECT_EQ(ShopFigure(NAN), "0");
}

TEST(ShopNames, CellsAreNamedByKindTypeAndNumber) {
  ShopEntry w;
  w.kind = ShopKind::Weapon;
  w.category = 3;
  w.number = 6;
  EXPECT_EQ(ShopCellName(w), "CellWeapon_3_6");
  ShopEntry car;
  car.kind = ShopKind::Vehicle;
  car.category = kShopVehicleCategory;
  car.number = 2;
  EXPECT_EQ(ShopCellName(car), "CellCar_2");
  ShopEntry item;
  item.kind = ShopKind::Item;
  item.category = kShopItemCategory;
  item.number = 1;
  EXPECT_EQ(ShopCellName(item), "CellItem_1");
  EXPECT_EQ(ShopCategoryButtonName(5), "ButtonTypeObject_5");
}

// The limits 170 and 5 set here are the ones the expected values in the next test depend on.
ShopCatalogue SmallCatalogue() {
  ShopCatalogue c;
  ShopEntry pistol;
  pistol.kind = ShopKind::Weapon;
  pistol.category = 0;
  pistol.number = 1;
  pistol.hasData = true;
  pistol.maxRoundsTotal = 170;
  ShopEntry kit;
  kit.kind = ShopKind::Item;
  kit.category = kShopItemCategory;
  kit.number = 1;
  kit.hasData = true;
  kit.maxItem = 5;
  c.entries = {pistol, kit};
  return c;
}

TEST(ShopSavedValues, StockAndCountOutsideTheirRangeAreMended) {
  struct Case {
    int rounds, items;
    int wantRounds, wantItems, mended;
  } cases[] = {
      {9999, 99, 170, 5, 2}, {170, 5, 170, 5, 0}, {0, 0, 0, 0, 0}, {-20, -3, 0, 0, 2}, {171, 4, 170, 4, 1},
  };
  // A new world and store for each case keep one row's values from reaching the next.
  for (const Case& c : cases) {
    engine::World world;
    auto store = engine::PrefsStore::OpenInMemory();
    ScopedPlayerPrefs bind(world, *store);
    PlayerPrefs& prefs = PlayerPrefs::Of(world);
    // The key "01" joins the pistol's category 0 and number 1.
    prefs.SetInt(KeyWeaponTotalRounds("01"), c.rounds);
    prefs.SetInt(KeyItemPurchased(1), c.items);
    prefs.SetInt(KeyPlayerMoney, -500);
    // The result counts corrected values: -20 and -3 both rise to 0 and give 2, while 171 with 4
    // gives 1.
    EXPECT_EQ(CheckShopSavedValues(world, SmallCatalogue()), c.mended) << c.rounds << " " << c.items;
    EXPECT_EQ(prefs.GetInt(KeyWeaponTotalRounds("01")), c.wantRounds);
    EXPECT_EQ(prefs.GetInt(KeyItemPurchased(1)), c.wantItems);
    EXPECT_EQ(prefs.GetInt(KeyPlayerMoney), -500);  // the balance has no lower bound
  }
}

}  // namespace
