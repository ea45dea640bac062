/*
 * Converts a weapon's type and number into its key code, selection value and template path.
 */
#include "game/foundation/weapon_code.h"

namespace game {

std::string WeaponCode(int type, int number) { return std::to_string(type) + std::to_string(number); }

std::string ShopWeaponCode(int type, int number) {
  // Without this case the leading zero would be lost: 0 * 10 + 1 prints as "1", not "01".
  if (type == 0) return "0" + std::to_string(number);
  return std::to_string(type * 10 + number);
}

int WeaponSelectionValue(int type, int number) { return type * 10 + number; }

WeaponSelection DecodeWeaponSelection(int value) { return {value / 10, value % 10}; }

std::string WeaponTemplatePath(int type, int number) {
  return "PrefWeapons/weapon_" + std::to_string(type) + "_" + std::to_string(number);
}

}  // namespace game
