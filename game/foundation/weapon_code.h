#pragma once
// The weapon code and the selection value: how a weapon of type t (0 Pistol .. 4 Bazuka) and
// number n within its type (1-based, 0 = None) is named in the saved preferences.
//
// - Weapon code: the decimal digits of t followed by those of n, no separator: (0, 1) -> "01",
//   (2, 3) -> "23", (4, 0) -> "40". It keys a weapon's bought flag and its rounds in stock.
// - The shop writes the code as "0" + n for type 0 and as the decimal value of t * 10 + n for the
//   others. Both forms are the same two characters while n <= 9, which every catalogue keeps to
//   (at most 9 weapons per type); from n = 10 on they differ ("010" against "10" for (0, 10)).
// - Selection value: t * 10 + n, what the per-type carried-weapon keys store; it decodes by
//   division by 10, which again holds only for n <= 9. 0 means no weapon of that type.
// - Template path of a weapon: "PrefWeapons/weapon_" + t + "_" + n.
#include <string>

namespace game {

std::string WeaponCode(int type, int number);
std::string ShopWeaponCode(int type, int number);

int WeaponSelectionValue(int type, int number);
struct WeaponSelection {
  int type = 0;
  int number = 0;
};
WeaponSelection DecodeWeaponSelection(int value);

std::string WeaponTemplatePath(int type, int number);

}  // namespace game
