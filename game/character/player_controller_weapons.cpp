// PlayerController: weapon change, firing with rays and spread, damage delivery, rockets,
// reloading from the saved stock, the rounds display, bullet trails and holes.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/text.h"
#include "engine/visual/particle_effect.h"
#include "game/character/controller_button.h"
#include "game/character/player_controller.h"
#include "game/character/trail_instance.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"
#include "game/foundation/weapon_parameters.h"

namespace game {

using engine::Vec3;

namespace {
// Bounds the hit test in ShootRay, measured from the camera; anything further away counts as a
// miss.
constexpr float kRayLength = 50;
// Also measured from the camera, not from the muzzle, and only used when the ray meets nothing.
constexpr float kMissTrailLength = 30;
}  // namespace

engine::GameObject* PlayerController::WeaponInstance() const { return weaponInstance_.Get(); }

// Steps to the next carried slot, rebuilds the weapon object for it and refreshes the rounds
// display. With TotalTypeWeapon 5 and slots 1 and 4 carried, calls starting from the fists give 1,
// 4, 0: from 4 the search looks at slot 5, finds it empty and leaves found at 0.
void PlayerController::SelectWeapon() {
  // 1-2.
  if (IDWeapon != 99) PlayFootStepAudio(2);
  // Fire spends no round while LookAtTarget is false, so dropping the pose here makes the new
  // weapon settle into its aim before it can shoot.
  if (LookAtTarget) {
    LookAtTarget = false;
    AnimSetBool("Aim", false);
  }
  // 3. What is carried, re-read at every change (the shop may have changed it).
  int slots = TotalTypeWeapon + 1;
  // resize keeps the existing entries, so the magazine counts survive a weapon change; only added
  // slots start at 0.
  inStockWeapon.resize(static_cast<size_t>(slots), 0);
  rounds_store_select_gun.resize(static_cast<size_t>(slots), 0);
  for (int i = 0; i < slots; ++i) inStockWeapon[static_cast<size_t>(i)] = PlayerPrefs::Of(world()).GetInt(KeyWeaponsBought(i));

  // 4.
  if (engine::GameObject* w = weaponInstance_.Get()) world().Destroy(w);
  // The fists branch assigns none of these three, so they have to be cleared here; Fire, Reload
  // and ShowNumberRounds treat a null record as no weapon in hand.
  weaponInstance_ = nullptr;
  WeaponParameters_scr = nullptr;
  PointLeftHand = nullptr;

  // 5. The next carried slot above the current one, or the fists. From 99 this always ends on the
  // fists, which is how a weapon is put away.
  IDWeapon += 1;
  if (IDWeapon > TotalTypeWeapon) {
    IDWeapon = 0;
  } else {
    int found = 0;
    for (int i = IDWeapon; i <= TotalTypeWeapon; ++i) {
      if (i >= 1 && inStockWeapon[static_cast<size_t>(i)] != 0) {
        found = i;
        break;
      }
    }
    IDWeapon = found;
  }

  // 6.
  if (IDWeapon > 0) {
    Punch_id = 0;
    AnimSetInt("FightAttack", 0);
    int value = inStockWeapon[static_cast<size_t>(IDWeapon)];
    // The stored value packs two numbers: 32 gives type 3 and gun 2. The template comes from this
    // value, while the magazine is indexed by the slot, IDWeapon.
    IdTypeGun = value / 10;
    IdGun = value % 10;
    std::string path = WeaponTemplatePath(IdTypeGun, IdGun);
    engine::GameObject* bone = WeaponBone.Get();
    engine::GameObject* w = nullptr;
    if (world().resources().HasTemplate(path)) {
      Vec3 pos = bone ? bone->transform().position() : transform().position();
      engine::Quat rot = bone ? bone->transform().rotation() : transform().rotation();
      w = world().Instantiate(path, pos, rot);
    }
    WeaponParameters* record = w ? w->GetComponentInChildren<WeaponParameters>(true) : nullptr;
    if (!record) {
      // A selection value without an asset cannot be carried: stay on the fists rather than
      // holding a weapon that has no record to fire with.
      engine::log::Warning("SelectWeapon: no weapon template with a record at \"" + path +
                           "\"; the fists stay selected");
      if (w) world().Destroy(w);
      IDWeapon = 0;
    } else {
      if (bone) w->transform().SetParent(&bone->transform(), true);
      weaponInstance_ = w;
      WeaponParameters_scr = record;
      PointLeftHand = record->PointLeftHand.Get();
      int& magazine = rounds_store_select_gun[static_cast<size_t>(IDWeapon)];
      // Only a zero count is filled, so a partly used magazine comes back as it was left. The fill
      // is capped by the stock: rounds_store 30 with rounds_total 12 gives 12.
      if (magazine == 0) magazine = std::min(record->rounds_total, record->rounds_store);
    }
  }

  // 7.
  ShowNumberRounds();
  AnimSetInt("WeaponId", IDWeapon);
  if (ControllerButton* b = ControllerButton_scr.Get()) {
    b->up_select_weapon = true;
    b->SelectWeapon = false;
  }
}

// Builds "magazine/stock" for the current slot, or "-/-" for the fists, a missing record or a slot
// outside the magazine list. The string is kept in roundsText_ even when the HUD has no text
// object to show it.
void PlayerController::ShowNumberRounds() {
  WeaponParameters* record = WeaponParameters_scr.Get();
  if (record) record->WriteReadRound(false);
  if (IDWeapon <= 0 || !record || IDWeapon >= static_cast<int>(rounds_store_select_gun.size())) {
    roundsText_ = "-/-";
  } else {
    roundsText_ = std::to_string(rounds_store_select_gun[static_cast<size_t>(IDWeapon)]) + "/" +
                  std::to_string(record->rounds_total);
  }
  if (engine::Text* text = hud_.TextNumberRounds) text->text = roundsText_;
}

void PlayerController::RecalcQuantity() {
  if (WeaponParameters* record = WeaponParameters_scr.Get()) record->WriteReadRound(false);
  ShowNumberRounds();
}

void PlayerController::SetReloadNotice(bool shown) {
  reloadNotice_ = shown;
  SetButtonShown(hud_.TextReload, shown);
}

// Handles one trigger tick in a fixed order: no usable weapon, empty magazine, aim not settled,
// then the shot. FireRateTemp is set before the aim check, so a call that only raises the weapon
// sets the firing interval too.
void PlayerController::Fire() {
  WeaponParameters* record = WeaponParameters_scr.Get();
  if (!record || IDWeapon <= 0 || IDWeapon >= static_cast<int>(rounds_store_select_gun.size())) return;
  int& magazine = rounds_store_select_gun[static_cast<size_t>(IDWeapon)];

  // 1. Empty: a click every 0.5 s while the trigger is held, nothing else.
  if (magazine < 1) {
    FireRateTemp = 0.5f;
    SoundWeapon(ClipNoBullets);
    return;
  }
  // 2-3. The first press raises the weapon; the shot leaves once the pose has settled.
  if (!TakesAim) ImageEnemyTarget_null(2);
  TakesAim = true;
  FireRateTemp = record->fire_rate;
  // Leaving here spends no round, because the magazine is only reduced below this line.
  if (!LookAtTarget) return;

  // 4-5.
  SoundWeapon(record->SoundFire);
  // magazine is a reference into rounds_store_select_gun, so this changes the slot's stored count,
  // which ShowNumberRounds then reads.
  magazine -= 1;
  if (engine::ParticleEffect* flash = record->WFX_particleSystem.Get()) flash->Play();
  PlayerNet* net = Net();
  if (net) net->CallCmdWFXAudioWeapon();
  ShowNumberRounds();
  if (IDWeapon == 3) AnimPlay("PumpShoot");
  if (IDWeapon == 4 || IDWeapon == 5) AnimPlay("RifleShot");

  // 6.
  if (magazine < 1 && record->rounds_total > 0) {
    SetReloadNotice(true);
    StartCoroutine(Reload(record->time_reload));
  }

  engine::GameObject* muzzleObj = record->PointSpawnBullet.Get();
  Vec3 muzzle = muzzleObj ? muzzleObj->transform().position() : record->transform().position();

  // 7. The launcher fires a rocket on every peer; no rays.
  if (IDWeapon == 5) {
    // Only the first two angles travel with the command, so the camera's roll is left out; without
    // a camera both are 0.
    Vec3 e = cam ? cam->transform().eulerAngles() : Vec3(0);
    if (net) net->CallCmdFireBazooka(muzzle, e.x, e.y);
    // Hides the rocket sitting in the launcher; Reload shows it again once slot 5 has been
    // refilled.
    if (engine::GameObject* rocket = record->RocketObj.Get()) rocket->SetActive(false);
    return;
  }

  // 8.
  for (int i = 0; i < record->amount_rays; ++i) ShootRay(*record, muzzle);
}

// Aims from the camera but draws from the muzzle, so the hit follows the view while the trail
// appears to leave the weapon.
void PlayerController::ShootRay(WeaponParameters& w, const Vec3& muzzle) {
  engine::GameObject* camera = cam.Get();
  if (!camera) return;
  // The offset lies in a disc of radius scatter placed 1 ahead of the camera, so the spread grows
  // with distance: scatter 0.05 can move a shot by up to 1 at a depth of 20.
  engine::Vec2 u = world().random().InsideUnitCircle() * w.scatter;
  Vec3 d = camera->transform().TransformDirection(Vec3(u.x, u.y, 1));
  Vec3 origin = camera->transform().position();
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(world(), origin, d, hit, kRayLength, masklayer)) {
    SpawnTrail(muzzle, hit.point);
    engine::GameObject* o = hit.gameObject();
    if (!o) return;
    float base = static_cast<float>(w.damage);
    // Varies the damage by 30 percent either way: a base of 20 gives 14 to 26, before
    // DeliverDamage drops the fraction.
    float damage = world().random().Range(base - base / 100.0f * 30.0f, base + base / 100.0f * 30.0f);
    DeliverDamage(o, damage);
    // Characters get no bullet hole; other objects, vehicles included, do.
    if (!o->CompareTag("Enemy") && !o->CompareTag("Player")) DecalGen(hit.point, hit.normal, o);
    if (engine::RigidBody* body = hit.rigidbody) {
      // The force grows with mass so that light and heavy bodies react alike. For a direction of
      // length 1 the acceleration is 10 x (mass + 1) / mass: 20 at mass 1, about 10 at mass 1000.
      body->AddForceAtPosition(d * (body->mass() + 1.0f) * 10.0f, hit.point, engine::ForceMode::Force);
    }
  } else {
    SpawnTrail(muzzle, origin + engine::SafeNormalize(d) * kMissTrailLength);
  }
}

// Routes damage by the tag of the object that was hit. Players and vehicles are identified to the
// network call by that object's name, and without a PlayerNet nothing is sent for them.
void PlayerController::DeliverDamage(engine::GameObject* hit, float damage) {
  int amount = static_cast<int>(damage);  // the fraction is dropped
  PlayerNet* net = Net();
  if (hit->CompareTag("Player")) {
    if (net) net->CallCmdPlayerShot(hit->name(), amount);
    return;
  }
  if (hit->CompareTag("Vehicle")) {
    if (net) net->CallCmdVehicleShot(hit->name(), amount);
  } else if (hit->CompareTag("Enemy")) {
    // The message goes to the root, so a hit on a child collider still reaches the enemy's top
    // object.
    hit->transform().root()->gameObject()->SendMessage("ApplyDamage", amount);
  }
}

// Runs as a coroutine with two waits, 1 s and then timeReload, so the refill comes 1 + timeReload
// seconds after the start. The record and slot may change during either wait and are therefore
// looked up again after each one.
engine::Routine PlayerController::Reload(float timeReload) {
  // 1. Preparation; the weapon can still be changed meanwhile.
  if (IDWeapon == 1 || IDWeapon == 2 || IDWeapon == 5) {
    // A longer reload plays slower: 4.6 s gives a speed of 0.5. The test avoids dividing by zero
    // and falls back to normal speed.
    AnimSetSpeed(timeReload > 0 ? 2.3f / timeReload : 1.0f);
  } else if (IDWeapon == 3) {
    AnimSetSpeed(1);
  }
  co_await engine::WaitForSeconds(1.0f);

  // 2.
  AnimSetBool("WeaponReload", true);
  GunReload = true;
  if (WeaponParameters* record = WeaponParameters_scr.Get()) SoundWeapon(record->SoundReload);
  co_await engine::WaitForSeconds(timeReload);

  // 3-4. With the record and slot current now.
  WeaponParameters* record = WeaponParameters_scr.Get();
  // With the fists selected by now the refill is skipped, but the notice, animation flag, speed
  // and GunReload are still reset below.
  if (record && IDWeapon > 0 && IDWeapon < static_cast<int>(rounds_store_select_gun.size())) {
    int& magazine = rounds_store_select_gun[static_cast<size_t>(IDWeapon)];
    // With rounds_store 30, a stock of 12 gives magazine 12 and stock 0, while a stock of 90 gives
    // magazine 30 and stock 60. The stock therefore cannot go below zero here.
    if (record->rounds_total < record->rounds_store) {
      magazine = record->rounds_total;
      record->rounds_total = 0;
    } else {
      record->rounds_total -= record->rounds_store;
      magazine = record->rounds_store;
    }
    // Has to follow the change to rounds_total and come before ShowNumberRounds, which calls
    // WriteReadRound(false) and then displays the total.
    record->WriteReadRound(true);
  }
  ShowNumberRounds();
  if (IDWeapon == 5 && record) {
    if (engine::GameObject* rocket = record->RocketObj.Get()) rocket->SetActive(true);
  }
  SetReloadNotice(false);
  AnimSetBool("WeaponReload", false);
  AnimSetSpeed(1);
  GunReload = false;
}

// Does nothing when the effect template is not registered, so a shot works without its trail. The
// 60 has no influence on the line, because Calculate ignores its first argument.
void PlayerController::SpawnTrail(const Vec3& start, const Vec3& end) {
  static const char* kTrail = "PrefEffects/TrailBullet";
  if (!world().resources().HasTemplate(kTrail)) return;
  engine::GameObject* t = world().Instantiate(kTrail, start, engine::kIdentity);
  if (!t) return;
  if (TrailInstance* trail = t->GetComponent<TrailInstance>()) trail->Calculate(60, start, end);
}

void PlayerController::DecalGen(const Vec3& point, const Vec3& normal, engine::GameObject* hitObject) {
  static const char* kHole = "PrefEffects/BulletHolesMetal";
  if (!world().resources().HasTemplate(kHole)) return;
  // Turns the decal's back axis onto the surface normal, so it lies flat against whatever was hit:
  // on a level floor that axis points straight up.
  engine::GameObject* hole = world().Instantiate(kHole, point, engine::FromToRotation(engine::kBack, normal));
  if (!hole) return;
  // Parenting the hole to the object makes it follow a moving target, such as a vehicle, until it
  // is removed.
  if (hitObject) hole->transform().SetParent(&hitObject->transform(), true);
  world().Destroy(hole, 5);
}

}  // namespace game
