// The shop in process, on the interface's small map: its lists snap after a fling, the car
// category without a local player, and delivery through the player's networked seam.
#include <gtest/gtest.h>

#include <cmath>

#include "../ui/interface_fixture.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "game/content/car_templates.h"
#include "game/content/shop_content.h"
#include "game/content/vehicle_effects.h"
#include "game/content/weapon_templates.h"
#include "game/shop/shop.h"
#include "game/shop/shop_build.h"

namespace game::test {
namespace {

struct ShopWorld : InterfaceWorld {
  Shop* shop = nullptr;
  ShopWorld() {
    RegisterWeaponContent(world);
    RegisterVehicleEffects(world);
    RegisterCarTemplates(world);
    RegisterShopContent(world);
    LoadMap();
    shop = BuildShop(world, *hud);
  }
  void Open() {
    ASSERT_TRUE(events().Press("ButtonShop"));
    StepSeconds(1);
  }
  bool Press(const std::string& name) {
    bool ok = events().Press(name);
    StepSeconds(1);
    return ok;
  }
  bool UseShown() const { return shop->ButtonUse->gameObject()->activeInHierarchy(); }
};

TEST(ShopPanel, WithoutALocalPlayerCarsCannotBeBoughtButWeaponsCan) {
  ShopWorld t;
  engine::log::Capture log;
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 1000);
  t.Open();
  ASSERT_TRUE(t.Press("ButtonTypeObject_5"));
  EXPECT_EQ(t.shop->action(), ShopAction::Buy);
  EXPECT_FALSE(t.UseShown());
  EXPECT_TRUE(log.Contains("========= Нельзя создать, нет игрока на сцене!!! ========="));
  ASSERT_TRUE(t.Press("ButtonTypeObject_0"));
  EXPECT_TRUE(t.UseShown());
  ASSERT_TRUE(t.Press("ButtonUse"));
  EXPECT_EQ(t.Money(), 500);
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyWeaponsPurchased("01")), 1);
}

TEST(ShopPanel, EachDeliveryPressAsksForTheCarOnceAndChargesItsFee) {
  ShopWorld t;
  t.SpawnPlayer();
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 1000);
  PlayerPrefs::Of(t.world).SetInt(KeyVehiclePurchased(2), 1);
  t.Open();
  ASSERT_TRUE(t.Press("ButtonTypeObject_5"));
  ASSERT_TRUE(t.Press("CellCar_2"));
  EXPECT_EQ(t.shop->action(), ShopAction::Deliver);
  EXPECT_TRUE(t.UseShown());
  ASSERT_TRUE(t.Press("ButtonUse"));
  ASSERT_TRUE(t.Press("ButtonUse"));
  EXPECT_EQ(t.net->carsAsked, std::vector<int>({2, 2}));
  EXPECT_EQ(t.Money(), 1000 - 2 * 200);  // Sedan 5000 / 25
}

// The action button acts on the entry it shows: pressed while the list is still on its way to
// another cell, it does nothing.
TEST(ShopPanel, APressWhileTheListMovesToAnotherCellBuysNothing) {
  ShopWorld t;
  PlayerPrefs::Of(t.world).SetInt(KeyPlayerMoney, 10000);
  t.Open();
  ASSERT_EQ(t.shop->action(), ShopAction::Buy);  // the first pistol, shown
  t.shop->SelectObject.scroll->SetVelocity(engine::Vec2(0, -1500));
  t.Step(8);
  ASSERT_GT(std::fabs(t.shop->SelectObject.scroll->velocity().y), Shop::kSnapSpeed);  // still moving
  ASSERT_NE(t.shop->idObjectCell, 0);
  ASSERT_NE(t.shop->idObjectCellTemp, t.shop->idObjectCell);  // not there yet
  ASSERT_TRUE(t.events().Press("ButtonUse"));
  EXPECT_EQ(t.Money(), 10000);
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyWeaponsPurchased("0" + std::to_string(n))), 0) << n;
  }
  t.StepSeconds(3);
  const int cell = t.shop->idObjectCell;
  ASSERT_EQ(t.shop->idObjectCellTemp, cell);
  ASSERT_TRUE(t.Press("ButtonUse"));
  const ShopEntry& e = t.shop->catalogue().entries[static_cast<size_t>(t.shop->idObject)];
  EXPECT_EQ(t.Money(), 10000 - e.price);
  EXPECT_EQ(PlayerPrefs::Of(t.world).GetInt(KeyWeaponsPurchased("0" + std::to_string(cell + 1))), 1);
}

// A fling of the category list: while it moves the nearest category is the selected one; once it
// slows it snaps onto that category's position and reads it.
TEST(ShopPanel, AFlungCategoryListSnapsOntoTheNearestCategoryAndReadsIt) {
  ShopWorld t;
  t.Open();
  ASSERT_EQ(t.shop->idSelectedTypeObject, 0);
  engine::ScrollRect* scroll = t.shop->TypeObject.scroll.Get();
  scroll->SetVelocity(engine::Vec2(0, -900));  // content up: the bar goes down the list
  t.Step();
  EXPECT_FALSE(t.shop->ReadData);
  t.StepSeconds(3);
  const float bar = t.shop->TypeObject.bar->value();
  const int c = t.shop->idSelectedTypeObject;
  EXPECT_GT(c, 0);
  EXPECT_NEAR(bar, 1.0f - static_cast<float>(c) / 6.0f, 0.011f);
  EXPECT_TRUE(t.shop->ReadData);
  ASSERT_FALSE(t.shop->shownCells().empty());
  for (int i : t.shop->shownCells()) EXPECT_EQ(t.shop->catalogue().entries[static_cast<size_t>(i)].category, c);
  EXPECT_TRUE(t.shop->previewing());
  EXPECT_EQ(t.shop->catalogue().entries[static_cast<size_t>(t.shop->idObject)].category, c);
}

// The item list snaps too: a fling stops on one cell, which is previewed and highlighted.
TEST(ShopPanel, AFlungItemListStopsOnACellAndPreviewsIt) {
  ShopWorld t;
  t.Open();
  ASSERT_TRUE(t.Press("ButtonTypeObject_3"));  // seven rifles
  t.shop->SelectObject.scroll->SetVelocity(engine::Vec2(0, -1500));
  t.StepSeconds(3);
  const int cell = t.shop->idObjectCell;
  EXPECT_GT(cell, 0);
  EXPECT_EQ(t.shop->idObjectCellTemp, cell);
  EXPECT_NEAR(t.shop->SelectObject.bar->value(), 1.0f - static_cast<float>(cell) / 6.0f, 1e-3f);
  const ShopEntry& e = t.shop->catalogue().entries[static_cast<size_t>(t.shop->idObject)];
  EXPECT_EQ(e.category, 3);
  EXPECT_EQ(e.number, cell + 1);
  ASSERT_NE(t.shop->standModel(), nullptr);
  EXPECT_EQ(t.shop->standModel()->name(), "Shop_weapon_3_" + std::to_string(cell + 1));
  engine::GameObject* selected = t.shop->cells()[static_cast<size_t>(t.shop->idObject)].Get();
  EXPECT_NEAR(selected->transform().localScale().x, Shop::kHighlightScale, 1e-4f);
}

}  // namespace
}  // namespace game::test
