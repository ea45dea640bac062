// The developers' panel: only in the offline game; weapons, rounds and cars through it.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/foundation/weapon_code.h"
#include "game/ui/test_game.h"
#include "tests/game/ui/interface_fixture.h"

namespace {

using game::TestGame;
using game::test::InterfaceWorld;

// A null component counts as not shown. The whole parent chain is considered, so a button inside a
// hidden panel is not shown either.
bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// Loads the map with two car templates and finds the panel. Each test then decides whether the
// game is offline, which is what lets the panel appear.
struct Panel : ::testing::Test {
  InterfaceWorld t;
  TestGame* panel = nullptr;
  void SetUp() override {
    // Two car templates, listed in name order under "PrefCar".
    for (const char* path : {"PrefCar/Car_3", "PrefCar/Car_1"}) {
      // Registered before LoadMap, so they exist when the panel builds its car list, and in
      // reverse name order, so the listing has to sort them.
      t.world.resources().RegisterTemplate(path, [](engine::World& w) { return w.CreateObject("Car"); });
    }
    t.LoadMap();
    panel = t.world.FindObjectOfType<TestGame>(true);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the pointer
    // without checking it.
    ASSERT_NE(panel, nullptr);
  }
  // The offline flag is set before the player spawns, then two frames let the panel react. With
  // `open` false the panel stays closed, for a test that opens it by its button.
  void Offline(bool open = true) {
    t.hud->StartupHostPlay = 1;
    t.SpawnPlayer();
    t.Step(2);
    // The argument 0 opens the panel.
    if (open) panel->ShowHidePanel(0);
  }
};

TEST_F(Panel, AJoinedClientOrServerNeverShowsIt) {
  t.SpawnPlayer();
  // Far more frames than the two that suffice offline, so a panel that merely appears late would
  // still be caught.
  t.Step(30);
  EXPECT_FALSE(panel->active());
  EXPECT_FALSE(Shown(panel->ButtonShowPanelTestGame.Get()));
  EXPECT_FALSE(Shown(panel->ButtonHidePanelTestGame.Get()));
  EXPECT_FALSE(panel->Panel->activeInHierarchy());
}

TEST_F(Panel, OfflineTheShowButtonOpensThePanelInPlaceOfTheCameraStick) {
  Offline(false);
  ASSERT_TRUE(panel->active());
  EXPECT_TRUE(Shown(panel->ButtonShowPanelTestGame.Get()));
  EXPECT_FALSE(Shown(panel->ButtonHidePanelTestGame.Get()));
  EXPECT_FALSE(panel->Panel->activeInHierarchy());
  panel->ButtonShowPanelTestGame->onClick.Invoke();
  EXPECT_FALSE(Shown(panel->ButtonShowPanelTestGame.Get()));
  EXPECT_TRUE(Shown(panel->ButtonHidePanelTestGame.Get()));
  EXPECT_TRUE(panel->Panel->activeInHierarchy());
  // The panel and the camera stick take turns: opening one hides the other, and the hide button
  // below brings the stick back.
  EXPECT_FALSE(panel->JoystickRotationContainer->activeSelf());
  panel->ButtonHidePanelTestGame->onClick.Invoke();
  EXPECT_TRUE(Shown(panel->ButtonShowPanelTestGame.Get()));
  EXPECT_FALSE(panel->Panel->activeInHierarchy());
  EXPECT_TRUE(panel->JoystickRotationContainer->activeSelf());
}

TEST_F(Panel, TypeButtonsChooseAWeaponAndNoneRemovesIt) {
  // The stored code 13 reads as type 1, weapon 3, the two numbers checked below as idTypeWeapon
  // and idWeapon. It is stored before the player spawns.
  game::PlayerPrefs::Of(t.world).SetInt(game::KeyWeaponsBought(2), 13);  // the third tommy gun is carried
  Offline();
  ASSERT_EQ(panel->ButtonTypeWeaponAll.size(), 5u);
  // The position in this array is the type id, so reordering the buttons would change which weapon
  // type each one selects.
  const char* names[5] = {"Pistol", "TommyGun", "Shotgun", "MachineGun", "Bazuka"};
  for (int i = 0; i < 5; ++i) {
    engine::Transform* label = panel->ButtonTypeWeaponAll[size_t(i)]->gameObject()->transform().Find("Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject()->GetComponent<engine::Text>()->text, names[i]);
  }
  panel->ButtonTypeWeaponAll[1]->onClick.Invoke();
  // Gives the panel a frame to refresh its colours and the weapon list after the click.
  t.Step();
  EXPECT_EQ(panel->idTypeWeapon, 1);
  EXPECT_EQ(panel->idWeapon, 3);
  EXPECT_EQ(panel->ButtonTypeWeaponAll[1]->gameObject()->GetComponent<engine::Image>()->color, engine::kColorWhite);
  EXPECT_EQ(panel->ButtonTypeWeaponAll[0]->gameObject()->GetComponent<engine::Image>()->color,
            panel->StartColorButtonTypeWeapon);
  // The weapon list: None and the four tommy guns, the carried one chosen.
  ASSERT_EQ(panel->DropdownWeapon->options.size(), 5u);
  EXPECT_EQ(panel->DropdownWeapon->options[0].text, "None");
  // "None" takes position 0, so the list position equals the weapon's number within its type.
  EXPECT_EQ(panel->DropdownWeapon->value(), 3);
  EXPECT_TRUE(Shown(panel->ButtonAddRounds.Get()));

  panel->DropdownWeapon->SetValue(2);  // the second tommy gun
  // Choosing from the list replaces the carried weapon: 13 becomes 12, still in the same slot.
  EXPECT_EQ(game::PlayerPrefs::Of(t.world).GetInt(game::KeyWeaponsBought(2)), 12);
  const std::string stock = game::KeyWeaponTotalRounds(game::WeaponCode(1, 2));
  // Starting from 7 and not 0 shows that rounds are added to the stock. Two presses of 50 each
  // give 7 + 100 = 107.
  game::PlayerPrefs::Of(t.world).SetInt(stock, 7);
  panel->ButtonAddRounds->onClick.Invoke();
  panel->ButtonAddRounds->onClick.Invoke();
  EXPECT_EQ(game::PlayerPrefs::Of(t.world).GetInt(stock), 107);

  panel->DropdownWeapon->SetValue(0);  // "None"
  // "None" empties the slot, and with no weapon there is nothing to add rounds to, so that button
  // goes away.
  EXPECT_EQ(game::PlayerPrefs::Of(t.world).GetInt(game::KeyWeaponsBought(2)), 0);
  EXPECT_FALSE(Shown(panel->ButtonAddRounds.Get()));
}

TEST_F(Panel, TheCarListAsksTheNetworkedPlayerForTheChosenCar) {
  Offline();
  ASSERT_EQ(panel->DropdownCar->options.size(), 3u);
  EXPECT_EQ(panel->DropdownCar->options[0].text, "None");
  EXPECT_EQ(panel->DropdownCar->options[1].text, "Car_1");
  EXPECT_EQ(panel->DropdownCar->options[2].text, "Car_3");
  EXPECT_FALSE(Shown(panel->buttonCreateCar.Get()));
  panel->DropdownCar->SetValue(2);
  EXPECT_TRUE(Shown(panel->buttonCreateCar.Get()));
  panel->buttonCreateCar->onClick.Invoke();
  // The number sent comes from the name Car_3, not from the list position 2. The gap left by a
  // missing Car_2 is what tells the two apart.
  EXPECT_EQ(t.net->carsAsked, std::vector<int>{3});
  panel->DropdownCar->SetValue(0);
  EXPECT_FALSE(Shown(panel->buttonCreateCar.Get()));
}

}  // namespace
