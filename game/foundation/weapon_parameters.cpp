/*
 * Links a weapon record to its saved ammunition stock. TypeWeapon decides which number field
 * counts: Number reads that field, RoundsKey builds the key from it, and WriteReadRound loads or
 * saves rounds_total under that key. Type and number must therefore be set before Awake runs, or
 * the stock is read from another weapon's key.
 */
#include "game/foundation/weapon_parameters.h"

#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"

namespace game {

int WeaponParameters::Number() const {
  switch (TypeWeapon) {
    case WeaponType::Pistol: return static_cast<int>(PistoleWeapon);
    case WeaponType::TommyGun: return static_cast<int>(TommyGunWeapon);
    case WeaponType::Shotgun: return static_cast<int>(ShotgunWeapon);
    case WeaponType::MachineGun: return static_cast<int>(MachineGunWeapon);
    case WeaponType::Bazuka: return static_cast<int>(BazukaWeapon);
  }
  // Reached only when TypeWeapon holds a value outside the enumeration, which the unchecked cast
  // in SetWeapon permits.
  return 0;
}

std::string WeaponParameters::RoundsKey() const { return KeyWeaponTotalRounds(WeaponCode(Type(), Number())); }

// Clears every number field first, so a reused record keeps no number from its former type.
// rounds_total is not reloaded for the new key.
void WeaponParameters::SetWeapon(int type, int number) {
  TypeWeapon = static_cast<WeaponType>(type);
  PistoleWeapon = WeaponPistol::None;
  TommyGunWeapon = WeaponTommyGun::None;
  ShotgunWeapon = WeaponShotgun::None;
  MachineGunWeapon = WeaponMachineGun::None;
  BazukaWeapon = WeaponBazuka::None;
  switch (TypeWeapon) {
    case WeaponType::Pistol: PistoleWeapon = static_cast<WeaponPistol>(number); break;
    case WeaponType::TommyGun: TommyGunWeapon = static_cast<WeaponTommyGun>(number); break;
    case WeaponType::Shotgun: ShotgunWeapon = static_cast<WeaponShotgun>(number); break;
    case WeaponType::MachineGun: MachineGunWeapon = static_cast<WeaponMachineGun>(number); break;
    case WeaponType::Bazuka: BazukaWeapon = static_cast<WeaponBazuka>(number); break;
  }
}

void WeaponParameters::WriteReadRound(bool WriteRound) {
  const std::string key = RoundsKey();
  if (WriteRound) {
    PlayerPrefs::Of(world()).SetInt(key, rounds_total);
  } else {
    rounds_total = PlayerPrefs::Of(world()).GetInt(key);
  }
}

void WeaponParameters::Awake() { WriteReadRound(false); }

}  // namespace game
