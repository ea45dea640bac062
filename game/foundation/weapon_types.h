#pragma once
// The weapon enumerations. A weapon is named by its type and its number within the type; number 0
// is None in every type, and each type's members are numbered 1, 2, ... in the order below (that
// order is also the order of the assets "PrefWeapons/weapon_<type>_<number>" and of the shop list).
// A type holds at most 9 weapons so that the selection value type * 10 + number decodes by
// division by 10.
#include <cstdint>
#include <string_view>

namespace game {

enum class WeaponType : int32_t { Pistol = 0, TommyGun = 1, Shotgun = 2, MachineGun = 3, Bazuka = 4 };

// Number of weapon types; slot arrays hold one more (slot 0 is the fists).
inline constexpr int kWeaponTypeCount = 5;

enum class WeaponPistol : int32_t {
  None = 0, Glock17, Colt_1911, ColtPython, DesertEagle, Dartgun, PinkAriesChargingRam, TheAbsolver
};
enum class WeaponTommyGun : int32_t { None = 0, Mac11, Tec9, MP5, DpSubmachineGun };
enum class WeaponShotgun : int32_t { None = 0, Winchester1300, Benelli_M1014, ZX76Shotgun, DpShotgun };
enum class WeaponMachineGun : int32_t { None = 0, UMP45, M416, K2, CAR12, K8Krukov, G36k, HMG };
enum class WeaponBazuka : int32_t { None = 0, RPG7, AT4 };

// The character's slot of a type (the fists are slot 0).
constexpr int WeaponSlot(WeaponType t) { return static_cast<int>(t) + 1; }

// Members per type, None not counted: 7, 4, 4, 7, 2.
int WeaponCountOfType(int type);
// "Pistol" ... "Bazuka"; "" outside 0..4.
std::string_view WeaponTypeName(int type);
// Member name of number n of a type ("Glock17" for (0, 1), "None" for n = 0); "" when out of range.
std::string_view WeaponMemberName(int type, int number);
// Inverse of WeaponTypeName; -1 when unknown.
int WeaponTypeFromName(std::string_view name);

}  // namespace game
