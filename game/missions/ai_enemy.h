#pragma once
// AIEnemy: the computer-controlled opponent of the missions (gang members, the fight opponent),
// a copy of "Task/Enemy". It hunts only the local player (the HUD's player body): walks and runs
// at them, punches within 0.8, shoots from 8 up to its detection radius when it has line of
// sight, backs off after every second hit reaction, reloads behind "Shelter" cover points, and is
// knocked down for 3.5 s by a vehicle whose collision impulse exceeds 10000.
//
// Contract:
// - The spawner sets AILevel, the mission flag and AIHP right after creating it; Start applies
//   the level table (enemy_guns.h) and loads the first magazine from the stock.
// - Frame order: movement, aiming (and fire), reload, cover; the hand IK pass after animation.
// - Damage arrives as the by-name message "ApplyDamage" (the player's shots and punches) and
//   from vehicle impacts (impulse / 1000). A gang member reports StartTaskPlayerFire on every
//   hit and RegisterKillEnemy at death; the fight opponent RegisterDestEnemy at death. A dead
//   enemy lies with its collider off and is removed 10 s later.
// - Its hits on the player are the by-name message "ApplyDamage" to the player's body, whose
//   networked player decides what the health does.
// - Line of sight runs from chest height to chest height and disregards both bodies (the
//   player's capsule and limbs, every enemy), so only the world blocks it.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/missions/enemy_level.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class ParticleEffect;
class World;
struct Collision;
}  // namespace engine

namespace game {

class AIEnemy : public engine::Component {
 public:
  static constexpr float kVehicleImpulse = 10000;
  static constexpr float kKnockDown = 3.5f;
  static constexpr float kRemoveAfterDeath = 10;
  static constexpr float kRayLength = 50;
  static constexpr float kChestHeight = 1.4f;
  static constexpr float kShelterTimeout = 6;  // seconds to reach a cover point before reloading in place

  // --- settings (the spawner and the template set them) ---
  LevelAI AILevel = LevelAI::Easy;
  bool battleNoRules = false;
  bool eliminateGang = false;
  int AIHP = 100;
  float SpeedMove = 3;
  float SpeedRun = 5;
  float SpeedRotation = 4;
  float TimerFight = 3;
  std::array<engine::Ref<engine::GameObject>, 3> Weapon;
  std::array<engine::Ref<engine::GameObject>, 3> PointSpawnBullet;
  std::array<engine::Ref<engine::GameObject>, 2> PointLeftHand;
  std::array<std::string, 3> ShotGun;  // shot sound per gun; the gun table's by default
  std::array<engine::Ref<engine::ParticleEffect>, 3> ParticleGun;

  // --- read by the dump and the tests ---
  int IdGun() const { return IdGun_; }
  int RadiusDetection() const { return RadiusDetection_; }
  int RoundsStoreTemp() const { return RoundsStoreTemp_; }
  int TotalRounds(int gun) const { return TotalRounds_[size_t(gun)]; }
  bool aggression() const { return aggression_; }
  bool fireAI() const { return fireAI_; }
  bool ShootBack() const { return ShootBack_; }
  bool StopMove() const { return StopMove_; }
  bool ReverseSide() const { return ReverseSide_; }
  bool FindShelter() const { return FindShelter_; }
  bool reloading() const { return TimeReloadTemp_ > 0; }
  float curentSpeed() const { return curentSpeed_; }
  int IdFight() const { return IdFight_; }
  int shotsFired() const { return shotsFired_; }
  int punchesThrown() const { return punchesThrown_; }
  int hitsOnPlayer() const { return hitsOnPlayer_; }
  int reloads() const { return reloads_; }
  int lastPunchDamage() const { return lastPunchDamage_; }
  int lastShotDamage() const { return lastShotDamage_; }
  bool barrierFire() const { return barrierFire_; }
  const engine::GameObject* pointShelter() const { return pointShelter_.Get(); }
  engine::GameObject* target() const { return TargetPlayer_.Get(); }
  // "waiting", "standing", "chasing", "backing", "shooting", "cover", "reloading", "knocked",
  // "dead".
  const char* Mode() const;

  void ApplyDamage(int damage);
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnAnimatorIK(int layer) override;

 private:
  // ai_enemy.cpp
  void Movement(float dt, float d);
  void Stand();
  void Chase(float dt, float d);
  void StandUp();
  engine::Routine StopMoveOn();
  void SetMove(float v);
  void LieDown(bool down);  // the figure falls flat (dead, knocked down) or stands
  void SetCoverTarget(float w) { WeightShelterTemp_ = w; }
  void SetWeaponTarget(float w) { WeightWeaponTemp_ = w; }
  bool InFront(const engine::Vec3& worldPoint) const;
  // ai_enemy_fire.cpp
  void Aiming(float dt, float d);
  void Holster();
  void Aim(float dt, float d);
  void Fire(float d);
  bool LineOfSight();
  void Reload(float dt);
  void Cover(float dt);
  void ChooseShelter();
  void Punch();
  engine::Routine PunchHit(int idFight);
  void TurnToward(const engine::Vec3& point, float factor, float dt);

  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::CharacterController> body_;
  engine::Ref<engine::AudioSource> audio_;
  engine::Ref<engine::GameObject> TargetPlayer_;
  engine::Ref<engine::GameObject> pointShelter_;
  engine::Ref<engine::GameObject> figure_;
  int IdGun_ = 0;
  int RadiusDetection_ = 10;
  float TimeAggression_ = 0;
  bool aggression_ = false;
  bool fireAI_ = false;
  bool ShootBack_ = false;
  bool approximationPlayer_ = false;
  float curentSpeed_ = 0;
  float CurentTimeFight_ = 0;
  double TimeAfterFight_ = 0;
  int IdFight_ = 0;
  int ReceivedHit_ = 0;
  float TimerReverseSide_ = 0;
  bool ReverseSide_ = false;
  bool StopMove_ = false;
  bool FindShelter_ = false;
  int RoundsStoreTemp_ = 0;
  std::array<int, 3> TotalRounds_{};
  float FireRateTemp_ = 0;
  float TimeReloadTemp_ = 0;
  bool barrierFire_ = false;
  float WeightShelter_ = 0, WeightShelterTemp_ = 0;
  float WeightWeapon_ = 0, WeightWeaponTemp_ = 0;
  float LookWeightRightHandWeapon_ = 0, LookWeightLeftHandWeapon_ = 0;
  engine::Vec3 PointLookWeapon_{0};
  float CharHeight_ = 1.8f;
  engine::Vec3 CharCenter_{0, 0.9f, 0};
  bool dead_ = false;
  int shotsFired_ = 0;
  int punchesThrown_ = 0;
  int hitsOnPlayer_ = 0;
  int reloads_ = 0;
  int lastPunchDamage_ = 0;
  int lastShotDamage_ = 0;
  float shelterClock_ = 0;
};

}  // namespace game
