// AIEnemy: aiming, firing with line of sight, reloading, seeking cover, punching and the hand IK.
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/visual/particle_effect.h"
#include "game/character/trail_instance.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/enemy_guns.h"

namespace game {

using engine::Vec3;
using missions::kEnemyGuns;
namespace layer = engine::physics::layer;
using engine::physics::LayerBit;

namespace {
constexpr char kSndBlowHit[] = "Sound/Player/SndBlowHit";
constexpr char kSndThrow[] = "Sound/Player/Snd_Throw";
constexpr char kTrail[] = "PrefEffects/TrailBullet";

// What the enemies' sight and shots see: the world and the player's capsule, never an enemy
// (themselves included) nor a body's limbs.
constexpr uint32_t kShotMask = engine::physics::kDefaultQueryMask & ~(LayerBit(layer::Enemy) | LayerBit(layer::Ragdoll));
// Sight also drops both player layers, since the target's own capsule would otherwise end the line
// and count as a barrier.
constexpr uint32_t kSightMask = kShotMask & ~LayerBit(layer::LocalPlayer) & ~LayerBit(layer::RemotePlayer);

void Trail(engine::World& w, const Vec3& from, const Vec3& to) {
  engine::GameObject* t = w.Instantiate(kTrail, from);
  if (!t) return;
  if (auto* trail = t->GetComponent<TrailInstance>()) trail->Calculate(60, from, to);
}
}  // namespace

// Picks between aiming and holstering from the distance d. Below 8 the gun is put away in every
// case; beyond RadiusDetection_ it is put away unless ShootBack_ is set, so with a radius of 20 a
// target at 12 is aimed at and one at 21 is not. Hard and Impossible raise fireAI_ again on each
// call in range, while the other levels aim only if it is already set.
void AIEnemy::Aiming(float dt, float d) {
  // The animator gets the flag as it stood before this call's decision, so a change made below
  // reaches it on the next call.
  if (animator_->GetBool("Fire") != fireAI_) animator_->SetBool("Fire", fireAI_);
  if (d < 8 || (d > float(RadiusDetection_) && !ShootBack_)) {
    fireAI_ = false;
    Holster();
  } else if (AILevel == LevelAI::Hard || AILevel == LevelAI::Impossible) {
    fireAI_ = true;
    Aim(dt, d);
  } else if (fireAI_) {
    Aim(dt, d);
  } else {
    Holster();
  }
  // The shot cooldown runs down in every branch, so a holstered gun is ready again when the target
  // comes back into range.
  if (FireRateTemp_ > 0) FireRateTemp_ -= dt;
}

// Sets only the target weight of the weapon layer; Reload does the actual fade, so it has to keep
// running while the gun is away.
void AIEnemy::Holster() {
  if (IdGun_ >= 1) SetWeaponTarget(0);
  if (engine::GameObject* w = Weapon[size_t(IdGun_)].Get()) w->SetActive(false);
  if (animator_) animator_->SetInteger("WeaponId", 0);
}

void AIEnemy::Aim(float dt, float d) {
  if (engine::GameObject* w = Weapon[size_t(IdGun_)].Get()) w->SetActive(true);
  if (animator_) animator_->SetInteger("WeaponId", IdGun_ == 0 ? 1 : 3);
  // The turn comes before Fire because the rays leave along the body's own forward direction, not
  // straight at the target.
  TurnToward(TargetPlayer_->transform().position(), SpeedRotation, dt);
  // TimeReloadTemp_ is above zero from the last round of a magazine until the reload ends, so the
  // walk to cover blocks fire too.
  if (FireRateTemp_ <= 0 && TimeReloadTemp_ <= 0) Fire(d);
  PointLookWeapon_ = TargetPlayer_->transform().position();
  if (IdGun_ >= 1 && TimeReloadTemp_ <= 0) SetWeaponTarget(0.9f);
}

bool AIEnemy::LineOfSight() {
  const Vec3 up(0, kChestHeight, 0);
  barrierFire_ = engine::Physics::Linecast(world(), transform().position() + up,
                                           TargetPlayer_->transform().position() + up, kSightMask);
  return !barrierFire_;
}

// Fires one shot of gun.TotalRay rays. A blocked view or an empty magazine clears fireAI_ and
// leaves the cooldown uncharged, so Hard and Impossible, which get the flag back in Aiming, can
// try again on the next call.
void AIEnemy::Fire(float d) {
  if (!LineOfSight() || RoundsStoreTemp_ <= 0) {
    fireAI_ = false;
    return;
  }
  const missions::EnemyGun& gun = kEnemyGuns[size_t(IdGun_)];
  FireRateTemp_ = gun.FireRate;
  --RoundsStoreTemp_;
  ++shotsFired_;
  if (audio_) {
    audio_->pitch = 1;
    audio_->PlayOneShot(engine::LoadAudioClip(world().resources(), ShotGun[size_t(IdGun_)]));
  }
  if (engine::ParticleEffect* fx = ParticleGun[size_t(IdGun_)].Get()) fx->Play();
  if (animator_ && gun.shotState[0]) animator_->Play(gun.shotState);
  engine::GameObject* muzzle = PointSpawnBullet[size_t(IdGun_)].Get();
  // Without a muzzle object the rays start at chest height, the height LineOfSight tests from.
  const Vec3 origin = muzzle ? muzzle->transform().position() : transform().position() + Vec3(0, kChestHeight, 0);
  for (int r = 0; r < gun.TotalRay; ++r) {
    // The scatter is an offset at one unit ahead, so it widens with range: 0.05 allows up to 0.5
    // to the side at 10 units.
    const engine::Vec2 p = world().random().InsideUnitCircle() * gun.Scatter;
    Vec3 dir = transform().rotation() * Vec3(p.x, p.y, 1);
    // Tilts the ray slightly down, less so at long range: -0.042 at a distance of 8 and -0.025 at
    // 25.
    dir.y += d / 1000 - 0.05f;
    dir = engine::SafeNormalize(dir);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(world(), origin, dir, hit, kRayLength, kShotMask)) {
      Trail(world(), origin, hit.point);
      // Each ray rolls its own damage and the cast cuts the fraction: a 12-damage gun deals 8 to
      // 15 per hit. Five rays of 15 damage can therefore deal 50 to 95 in one shot, sent as
      // separate messages, while lastShotDamage_ keeps just the last ray's share.
      const float damage = world().random().Range(0.7f, 1.3f) * float(gun.DamageGun);
      engine::GameObject* o = hit.gameObject();
      if (o && o->CompareTag("Player")) {
        o->SendMessage("ApplyDamage", int(damage));
        ++hitsOnPlayer_;
        lastShotDamage_ = int(damage);
        engine::log::Info("Hit");
      }
    } else {
      Trail(world(), origin, origin + dir * 30.0f);
    }
  }
  // Starting a reload takes both values: TimeReloadTemp_ stops further shots, and the cleared
  // FindShelter_ makes Cover look for a place. The countdown in Reload waits until Cover or
  // ChooseShelter sets FindShelter_ again.
  if (RoundsStoreTemp_ <= 0 && TotalRounds_[size_t(IdGun_)] > 0) {
    FindShelter_ = false;
    TimeReloadTemp_ = gun.TimeReload;
    shelterClock_ = 0;
  }
}

void AIEnemy::Reload(float dt) {
  // The fades sit ahead of the early return because aiming, holstering and cover rely on them as
  // well. At 3 per second a weight goes from 0 to 0.9 in 0.3 s.
  WeightShelter_ = engine::MoveTowards(WeightShelter_, WeightShelterTemp_, 3 * dt);
  WeightWeapon_ = engine::MoveTowards(WeightWeapon_, WeightWeaponTemp_, 3 * dt);
  if (animator_) {
    animator_->SetLayerWeight(1, WeightShelter_);
    animator_->SetLayerWeight(2, WeightWeapon_);
  }
  if (!(TimeReloadTemp_ > 0 && FindShelter_)) return;
  const missions::EnemyGun& gun = kEnemyGuns[size_t(IdGun_)];
  // The exact float comparison works because Fire copied this very value and nothing has been
  // subtracted yet; it holds on the first tick only, so the animation starts once.
  if (TimeReloadTemp_ == gun.TimeReload && animator_) animator_->Play(gun.reloadState);
  TimeReloadTemp_ -= dt;
  if (TimeReloadTemp_ > 0) return;
  int& stock = TotalRounds_[size_t(IdGun_)];
  // Fire begins a reload only with an empty magazine, so overwriting the count loses no rounds.
  // With a magazine of 4, a stock of 16 drops to 12, and a stock of 3 gives a short magazine of 3
  // and leaves 0.
  if (stock > gun.RoundsStore) {
    RoundsStoreTemp_ = gun.RoundsStore;
    stock -= gun.RoundsStore;
  } else {
    RoundsStoreTemp_ = stock;
    stock = 0;
  }
  ++reloads_;
  StandUp();
  SetCoverTarget(0);
  if (IdGun_ >= 1) SetWeaponTarget(0.9f);
}

// Runs over many frames: one call chooses a point, later calls walk there, and the arrival call
// crouches and sets FindShelter_, which releases the countdown in Reload. An aggressive enemy
// whose stock is used up also comes here while approximationPlayer_ is false.
void AIEnemy::Cover(float dt) {
  const bool reloadPending = !FindShelter_ && TimeReloadTemp_ > 0;
  const bool meleeOutOfReach = aggression_ && TotalRounds_[size_t(IdGun_)] <= 0 && !approximationPlayer_;
  if (!reloadPending && !meleeOutOfReach) return;
  if (!pointShelter_) {
    ChooseShelter();
    return;
  }
  if (FindShelter_) return;  // already crouched at the point
  Vec3 to = pointShelter_->transform().position() - transform().position();
  // Height is ignored, or a point set above or below the feet could keep the distance over 0.1 for
  // good.
  to.y = 0;
  shelterClock_ += dt;
  if (engine::Magnitude(to) > 0.1f && shelterClock_ < kShelterTimeout) {
    // Movement follows the body's own forward, so turning is the only steering and must come
    // before the step.
    TurnToward(pointShelter_->transform().position(), 10, dt);
    if (body_) body_->Move(transform().forward() * (SpeedMove * dt));
    SetMove(SpeedRun);
    if (IdGun_ >= 1) SetWeaponTarget(0.2f);
    return;
  }
  // Arrived (or the point cannot be reached: reload where it stands rather than never).
  SetMove(0);
  FindShelter_ = true;
  SetCoverTarget(1);
  if (body_) {
    // Centre 0.57 with height 0.96 puts the capsule's top at 1.05, under the 1.4 chest height.
    body_->SetHeight(0.96f);
    body_->SetCenter(Vec3(0, 0.57f, 0));
  }
  if (IdGun_ >= 1) SetWeaponTarget(0.9f);
}

void AIEnemy::ChooseShelter() {
  const Vec3 centre = transform().position() + Vec3(0, 1, 0);
  std::vector<engine::Collider*> found = engine::Physics::OverlapSphere(world(), centre, 5);
  if (found.empty()) {
    // With FindShelter_ set but no point chosen, Reload counts down on the spot and the crouch in
    // Cover is skipped.
    FindShelter_ = true;
    return;
  }
  std::vector<engine::Transform*> candidates;
  for (size_t i = 0; i < found.size(); ++i) {
    engine::GameObject* o = found[i]->gameObject();
    if (o->CompareTag("Shelter")) {
      for (engine::Transform* c : o->transform().children()) candidates.push_back(c);
    } else if (i + 1 == found.size()) {
      FindShelter_ = true;
    }
  }
  engine::Transform* best = nullptr;
  float bestDistance = 99;
  // Takes the nearest point that InFront accepts, so a closer one behind the enemy loses to a
  // farther one ahead.
  for (engine::Transform* c : candidates) {
    const float dist = engine::Distance(c->position(), transform().position());
    if (dist < bestDistance && InFront(c->position())) {
      best = c;
      bestDistance = dist;
    }
  }
  if (best) {
    pointShelter_ = best->gameObject();
  } else {
    // Cover without points, or none in front: reload where it stands rather than search forever.
    FindShelter_ = true;
  }
}

// Starts a swing and leaves the hit to PunchHit. IdFight_ runs 0, 1, 2 and round again; the
// coroutine gets the current value before it advances, so animation and damage belong to the same
// swing.
void AIEnemy::Punch() {
  if (CurentTimeFight_ > 0 || !aggression_) return;
  if (animator_) animator_->Play("IdFight_" + std::to_string(IdFight_));
  TimeAfterFight_ = world().time().time + 1;
  if (audio_) {
    audio_->pitch = 1;
    audio_->PlayOneShot(engine::LoadAudioClip(world().resources(), kSndThrow));
  }
  ++punchesThrown_;
  StartCoroutine(PunchHit(IdFight_));
  IdFight_ = (IdFight_ + 1) % 3;
  CurentTimeFight_ = TimerFight;
}

engine::Routine AIEnemy::PunchHit(int idFight) {
  // The target is looked up after the delay, so a player who steps away within 0.3 s is missed.
  co_await engine::WaitForSeconds(0.3f);
  if (AIHP <= 0) co_return;  // a dead enemy lands no blow
  const Vec3 centre = transform().position() + Vec3(0, 1, 0);
  for (engine::Collider* c : engine::Physics::OverlapSphere(world(), centre, 1, LayerBit(layer::LocalPlayer))) {
    engine::GameObject* o = c->gameObject();
    const Vec3 local = transform().InverseTransformPoint(o->transform().position());
    // Only a player ahead and within 0.5 to either side is hit: local x 0.3, z 0.7 counts, x 0.6
    // does not.
    if (local.z <= 0 || std::fabs(local.x) > 0.5f || !o->CompareTag("Player")) continue;
    // The third swing of the cycle, index 2, hits harder than the other two.
    const int damage = idFight == 2 ? world().random().Range(15, 24) : world().random().Range(5, 14);
    o->SendMessage("ApplyDamage", damage);
    ++hitsOnPlayer_;
    lastPunchDamage_ = damage;
    if (audio_) {
      audio_->pitch = 1;
      audio_->PlayOneShot(engine::LoadAudioClip(world().resources(), kSndBlowHit));
    }
    // One swing lands once, even if the sphere touches several colliders of the player.
    break;
  }
}

void AIEnemy::OnAnimatorIK(int layer) {
  if (layer != 0 || StopMove_ || !animator_) return;
  const float step = 5 * world().time().deltaTime;
  if (fireAI_ && TimeReloadTemp_ <= 0 && AIHP > 0) {
    const float x = transform().InverseTransformPoint(PointLookWeapon_).x;
    // The hands let go of the aim while the punch cooldown runs or when the target is too far to
    // the side. At 5 per second a full blend takes 0.2 s.
    const float goal = (x > -3 && x < 5 && CurentTimeFight_ <= 0) ? 1.0f : 0.0f;
    if (IdGun_ >= 1) {
      LookWeightLeftHandWeapon_ = engine::MoveTowards(LookWeightLeftHandWeapon_, goal, step);
    } else {
      LookWeightRightHandWeapon_ = engine::MoveTowards(LookWeightRightHandWeapon_, goal, step);
    }
  } else {
    LookWeightRightHandWeapon_ = engine::MoveTowards(LookWeightRightHandWeapon_, 0, step);
    LookWeightLeftHandWeapon_ = engine::MoveTowards(LookWeightLeftHandWeapon_, 0, step);
  }
  // Goals and weights are set even while the weights fall, so the hands ease back instead of
  // snapping.
  animator_->SetIKPosition(engine::AvatarIKGoal::RightHand, PointLookWeapon_);
  animator_->SetIKPositionWeight(engine::AvatarIKGoal::RightHand, LookWeightRightHandWeapon_);
  if (IdGun_ >= 1) {
    // The grip array has no entry for gun 0, hence the index shifted by one.
    if (engine::GameObject* grip = PointLeftHand[size_t(IdGun_ - 1)].Get()) {
      animator_->SetIKPosition(engine::AvatarIKGoal::LeftHand, grip->transform().position());
      animator_->SetIKRotation(engine::AvatarIKGoal::LeftHand, grip->transform().rotation());
      animator_->SetIKPositionWeight(engine::AvatarIKGoal::LeftHand, LookWeightLeftHandWeapon_);
      animator_->SetIKRotationWeight(engine::AvatarIKGoal::LeftHand, LookWeightLeftHandWeapon_);
    }
  }
}

}  // namespace game
