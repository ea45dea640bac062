/*
 * Pins the exact text of the composed preference keys. These strings name saved data, so a changed
 * prefix or number format would make values stored earlier unreachable. Weapon keys take a code
 * string built from type and number, while the others take a plain integer.
 */
#include "game/foundation/prefs_keys.h"

#include <gtest/gtest.h>

#include "game/foundation/weapon_code.h"

namespace {

using namespace game;

TEST(PrefsKeys, ComposedKeysAreThePrefixAndThePlainNumber) {
  struct Case {
    // Held as std::string, because the builders' results are kept in the table until the loop
    // compares them.
    std::string key;
    const char* expected;
  };
  const Case cases[] = {
      {KeyWeaponTotalRounds(WeaponCode(0, 1)), "weapon_total_rounds_01"},  // Glock17
      {KeyWeaponTotalRounds(WeaponCode(3, 6)), "weapon_total_rounds_36"},  // G36k
      {KeyWeaponTotalRounds(WeaponCode(4, 2)), "weapon_total_rounds_42"},  // AT4
      {KeyWeaponTotalRounds(WeaponCode(4, 0)), "weapon_total_rounds_40"},  // Bazuka with None
      {KeyWeaponsPurchased(WeaponCode(2, 3)), "weaponsPurchased_23"},
      {KeyWeaponsPurchased(ShopWeaponCode(0, 4)), "weaponsPurchased_04"},
      {KeyWeaponsBought(0), "weapons_bought_0"},
      {KeyWeaponsBought(5), "weapons_bought_5"},
      {KeyVehiclePurchased(1), "vehiclePurchased_1"},
      {KeyItemPurchased(1), "ItemPurchased_1"},
      {KeyBoxMoney(7), "boxMoney_7"},
      {KeyBoxMoney(10), "boxMoney_10"},
      {KeyHostName(0), "hostName_0"},
      {KeyHostIPadres(12), "hostIPadres_12"},
      {KeyHostPort(3), "hostPort_3"},
      {KeyPlayerLimit(3), "playerLimit_3"},
      {KeyCurrentPlayer(3), "currentPlayer_3"},
      {KeyBuildVersion(3), "buildVersion_3"},
  };
  // Numbers are written without padding: 7 ends in _7 and 10 in _10.
  for (const auto& c : cases) EXPECT_EQ(c.key, c.expected);
}

}  // namespace
