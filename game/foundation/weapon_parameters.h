#pragma once
// WeaponParameters: the catalogue record every weapon template carries, and while an instance of
// the weapon exists, the holder of that weapon's ammunition stock.
//
// Contract:
// - The record names its weapon by TypeWeapon and the number field of that type; the four other
//   number fields are ignored everywhere (a pistol record with a stray TommyGunWeapon still keys
//   its stock as a pistol).
// - The stock outside the magazine, rounds_total, lives in the saved preferences under
//   "weapon_total_rounds_" + weapon code. Awake reads it (WriteReadRound(false)), so a fresh
//   instance shows the saved stock before any other code sees it. Nothing else in this class
//   reads or writes the preferences; the holder decides when to write (after a reload).
// - A copy made for another player's entity reads this device's stock and never writes it,
//   because only the local character calls WriteReadRound(true).
// - Every other field is catalogue data set by the template (assets/weapons.json).
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/sprite.h"
#include "game/foundation/weapon_types.h"

namespace engine {
class GameObject;
class ParticleEffect;
}  // namespace engine

namespace game {

class WeaponParameters : public engine::Component {
 public:
  WeaponType TypeWeapon = WeaponType::Pistol;
  WeaponPistol PistoleWeapon = WeaponPistol::None;
  WeaponTommyGun TommyGunWeapon = WeaponTommyGun::None;
  WeaponShotgun ShotgunWeapon = WeaponShotgun::None;
  WeaponMachineGun MachineGunWeapon = WeaponMachineGun::None;
  WeaponBazuka BazukaWeapon = WeaponBazuka::None;

  engine::Ref<engine::GameObject> PointSpawnBullet;  // muzzle: start of trails and of the rocket
  engine::Ref<engine::GameObject> PointLeftHand;     // left-hand grip; null on one-handed weapons
  engine::Ref<engine::GameObject> RocketObj;         // launcher's visible rocket; null elsewhere
  engine::Sprite IconWeapon;                         // shop list picture
  engine::Sprite IconWeaponVector;                   // HUD weapon button picture
  std::string SoundFire;                             // resource path of the shot sound
  std::string SoundReload;                           // resource path of the reload sound
  engine::Ref<engine::ParticleEffect> WFX_particleSystem;  // muzzle flash, may be null

  int32_t Price = 0;
  int32_t damage = 0;        // base damage per hit
  float fire_rate = 0.1f;    // seconds between shots
  float time_reload = 1.0f;  // seconds (a fixed second of preparation comes before it)
  int32_t rounds_store = 0;  // magazine capacity
  int32_t rounds_total = 0;  // stock outside the magazine: a cached copy of the saved value
  int32_t MaxRoundsTotal = 0;
  float scatter = 0;         // tangent of the widest spread angle
  int32_t amount_rays = 1;   // rays per shot

  // true: save rounds_total under the weapon's key; false: load it (0 when never saved).
  void WriteReadRound(bool WriteRound);

  // The number field that belongs to TypeWeapon, as an integer.
  int Number() const;
  int Type() const { return static_cast<int>(TypeWeapon); }
  // "weapon_total_rounds_" + the weapon code of this record.
  std::string RoundsKey() const;
  // Sets TypeWeapon and the matching number field (the others stay None).
  void SetWeapon(int type, int number);

  void Awake() override;
};

}  // namespace game
