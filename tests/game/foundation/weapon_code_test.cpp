/*
 * Fixes the forms in which a weapon's type and number are packed together: the code string, the
 * shop's variant, the integer selection value and the template path. They agree for numbers up to
 * nine, and the tests also record how they differ at ten.
 */
#include "game/foundation/weapon_code.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

TEST(WeaponCode, IsTheTypeDigitThenTheNumber) {
  EXPECT_EQ(WeaponCode(0, 1), "01");
  EXPECT_EQ(WeaponCode(2, 3), "23");
  EXPECT_EQ(WeaponCode(4, 0), "40");
  EXPECT_EQ(WeaponCode(0, 10), "010");
}

TEST(WeaponCode, ShopFormAgreesForEveryNumberUpToNine) {
  for (int t = 0; t <= 4; ++t) {
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(ShopWeaponCode(t, n), WeaponCode(t, n)) << t << " " << n;
  }
  // Past nine the two forms part: a catalogue must keep to nine weapons per type.
  EXPECT_EQ(ShopWeaponCode(0, 10), "010");
  // Here 1 * 10 + 10 gives 20, the same text as type 2, number 0, while WeaponCode puts the digits
  // side by side.
  EXPECT_EQ(ShopWeaponCode(1, 10), "20");
  EXPECT_NE(ShopWeaponCode(1, 10), WeaponCode(1, 10));
}

TEST(WeaponCode, SelectionValueDecodesByDivisionUpToNine) {
  for (int t = 0; t <= 4; ++t) {
    for (int n = 1; n <= 9; ++n) {
      WeaponSelection s = DecodeWeaponSelection(WeaponSelectionValue(t, n));
      EXPECT_EQ(s.type, t);
      EXPECT_EQ(s.number, n);
    }
  }
  EXPECT_EQ(WeaponSelectionValue(3, 6), 36);
  // The value is 20, and 20 / 10 = 2 with remainder 0, so the original type and number can't be
  // recovered.
  WeaponSelection wrapped = DecodeWeaponSelection(WeaponSelectionValue(1, 10));
  EXPECT_EQ(wrapped.type, 2);
  EXPECT_EQ(wrapped.number, 0);
}

TEST(WeaponCode, TemplatePath) {
  EXPECT_EQ(WeaponTemplatePath(2, 1), "PrefWeapons/weapon_2_1");
  EXPECT_EQ(WeaponTemplatePath(DecodeWeaponSelection(42).type, DecodeWeaponSelection(42).number),
            "PrefWeapons/weapon_4_2");
}

}  // namespace
