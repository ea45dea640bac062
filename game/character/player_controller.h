#pragma once
// PlayerController: the locally controlled person. It turns the movement joystick and the button
// flags of ControllerButton into walking, running, crouching, jumping and falling; it watches the
// server-decided health (hit reaction, ragdoll on a drop of more than 40, death); it carries,
// cycles, fires and reloads the weapons recorded in the saved preferences; it punches, heals,
// switches the ragdoll and stands up again; and in its late and IK passes it settles the aim pose
// that lets a shot leave.
//
// Contract:
// - Only the owner's copy of a player entity runs it; the networked player disables it on every
//   other copy. Everything runs on the main thread, in the engine's order: Update, routines,
//   animation with OnAnimatorIK, LateUpdate.
// - Health is never changed here: damage, medicine and respawn are requests through PlayerNet
//   (player_controller_links.h); the result comes back as CurrentHP and is reacted to in the next
//   Update. Damage to enemies is local: a by-name message "ApplyDamage" to the enemy's root.
// - Timers are game-clock times (world().time().time) or seconds lowered by the frame time; a state
//   ends in the first frame in which its timer is reached.
// - Magazines (rounds_store_select_gun) are not saved: they start empty on every entry into the
//   game scene. The stock outside the magazine is the carried weapon's record (WeaponParameters),
//   loaded from and saved to the preferences by the record.
// - Slot numbers: 0 fists, 1..5 = weapon type + 1, 99 only while a weapon is being put away.
// - The HUD and the vehicle switch on the camera rig are taken at the first update, not at Start:
//   every player entity starts a PlayerController, and only the copy that is still enabled after
//   start-up (the local player's) may write the HUD or hand its buttons to the switch.
// - The spine bend is added to the bone's built pose each late pass (the animator poses no bones).
//
// The update is split over a few files by concern: player_controller.cpp (start-up, the main
// update, Move, gravity, jump, sounds), player_controller_weapons.cpp, player_controller_melee.cpp
// (punches, ragdoll, medicine, respawn) and player_controller_pose.cpp (late and IK passes).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/character/player_controller_links.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class RigidBody;
class RagdollSwitch;
}  // namespace engine

namespace game {

class ControllerButton;
class WeaponParameters;

class PlayerController : public engine::Component {
 public:
  // --- movement ---
  float MaxWalkSpeed = 6;
  float gravity = -12;
  float jumpHeight = 0.5f;
  engine::Ref<engine::RigidBody> RigidPlayerMesh;  // hips body of the ragdoll
  float TimeGetUpPlayer = 0;
  float airControlPercent = 0;
  float turnSmoothTime = 0.15f;
  float speedSmoothTime = 0.1f;
  float turnSmoothVelocity = 0;
  float BendJump = 0;
  float walkSpeedStart = 6;
  float speedSmoothVelocity = 0;
  float velocityY = 0;
  float currentSpeed = 0;
  float animationSpeedPercent = 0;
  float CharCenterY = 0;
  float CharHeight = 0;
  float LookWeightHead = 0;
  float TimeResetPunchId = 0;
  float TimeNewSearchVehicle = 0;
  float DamageFromFall = 0;
  int Punch_id = 0;
  int CurrentHPTemp = 100;
  bool PlayerPunch = false;
  bool StopMove = false;
  engine::Vec2 pos_touch{0};
  engine::Ref<engine::GameObject> cam;
  engine::Ref<engine::GameObject> PointCam;
  engine::Ref<engine::GameObject> WeaponBone;
  engine::Ref<engine::GameObject> BoneAbdomen;
  engine::Ref<engine::GameObject> ButtonVehicleUse;
  engine::Quat StartRotWeaponBone{1, 0, 0, 0};
  engine::Vec2 input{0};

  // --- weapons ---
  float FireRateTemp = 0;
  float LookWeightRightHandWeapon = 0;
  float LookWeightLeftHandWeapon = 0;
  int TotalTypeWeapon = 5;
  int IDWeapon = 0;
  int IdTypeGun = 0;
  int IdGun = 0;
  int IDWeaponTemp = 0;
  std::vector<int> rounds_store_select_gun = std::vector<int>(6, 0);
  std::vector<int> inStockWeapon = std::vector<int>(6, 0);
  bool GunReload = false;
  bool LookAtTarget = false;
  bool TakesAim = false;
  bool AITest = false;
  engine::Ref<WeaponParameters> WeaponParameters_scr;
  engine::Ref<engine::GameObject> PointLeftHand;
  engine::Ref<engine::AudioSource> AudioWeapon;
  std::string ClipNoBullets;
  float BoneAbdomen_x = 0;
  float BoneAbdomen_y = 0;
  engine::Vec3 PointLookWeapon{0};
  engine::Vec3 PointLookWeaponTemp{0};
  uint32_t masklayer = 0xffffffffu;

  // --- vehicles ---
  engine::Ref<engine::GameObject> VehicleObj;
  engine::Ref<engine::Component> SwitchingVP_scr;  // the vehicle switch (implements VehicleSwitchLink)
  engine::Ref<engine::Component> _SyncCar;

  // --- sounds (resource paths) ---
  engine::Ref<engine::AudioSource> PlayerAction;
  std::string SndBlowHit, SndWeaponChange, Snd_Throw, SndJump, SndUseNedical, SndPlayerMove;
  std::vector<std::string> SndHitPlayer;

  // --- the remaining references, found at start-up ---
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<ControllerButton> ControllerButton_scr;
  engine::Ref<engine::Component> UI_element_scr;  // the HUD (implements PlayerHudLink when present)
  engine::Ref<engine::Component> _SyncPlayer;     // the networked player (implements PlayerNet)
  engine::Ref<engine::RagdollSwitch> ragdoll;
  engine::Transform* myTransform = nullptr;
  engine::Ref<engine::Joystick> MoveJoystick;
  engine::Ref<engine::Joystick> RotationJoystick;

  static constexpr int kLeftHand = 0;   // IK goals of the hands
  static constexpr int kRightHand = 1;

  // --- operations (see the .cpp files for the steps) ---
  void ImageEnemyTarget_null(int id);
  void PlayFootStepAudio(int id);
  void SoundWeapon(const std::string& sound);

  void SelectWeapon();
  void Fire();
  engine::Routine Reload(float timeReload);
  void ShowNumberRounds();
  void RecalcQuantity();
  void DecalGen(const engine::Vec3& point, const engine::Vec3& normal, engine::GameObject* hitObject);

  void Fight();
  engine::Routine endPunch();
  engine::Routine Punch();
  void TakeOnOffRagdoll(bool enable);
  void PlayerRagdoll();
  engine::Routine OffStopMove();
  void UseMedicine();
  void RespPlayer();

  void Move(engine::Vec2 inputDir);
  // Plays an animator state by name (the vehicle switch seats and unseats the person with it).
  void PlayAnimatorState(const char* state) { AnimPlay(state); }
  void PlayerGravity();
  void Jump();
  float GetModifiedSmoothTime(float smoothTime) const;

  // --- state read by tests, dumps and other parts ---
  bool InVehicle() const;
  bool Ragdolled() const;
  bool Crouched() const;
  bool Airborne() const;
  // The text the rounds display shows ("-/-" or "12/35"), kept even without a HUD.
  const std::string& RoundsText() const { return roundsText_; }
  bool ReloadNoticeShown() const { return reloadNotice_; }
  engine::GameObject* WeaponInstance() const;
  PlayerNet* Net() const;
  VehicleSwitchLink* VehicleSwitch() const;
  const PlayerHudParts& Hud() const { return hud_; }
  // Re-reads the HUD parts (the HUD may be built after the player).
  void RefreshHud();
  // The animator parameters as the character last wrote them, and the last state it played.
  float AnimGetFloat(const char* name) const;
  int AnimGetInt(const char* name) const;
  bool AnimGetBool(const char* name) const;
  float AnimGetLayerWeight(int layer) const;
  float AnimGetSpeed() const;
  const std::string& AnimLastState() const;
  // The last sound played on the body source (PlayerAction) and through SoundWeapon.
  const std::string& LastBodySound() const { return lastBodySound_; }
  const std::string& LastWeaponSound() const { return lastWeaponSound_; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnAnimatorIK(int layer) override;

 private:
  double Now() const;
  float Dt() const;
  bool Grounded() const;
  void WireRig();
  void WatchHealth(int hp);
  void RescueFromBelowWorld();
  void UpdateLayers();
  void UpdateAimPoint();
  void TapToLower();
  void SearchVehicle();
  void EnterOrLeaveVehicle();
  void ShootRay(WeaponParameters& w, const engine::Vec3& muzzle);
  void DeliverDamage(engine::GameObject* hit, float damage);
  void SpawnTrail(const engine::Vec3& start, const engine::Vec3& end);
  void SetButtonShown(engine::GameObject* button, bool shown);
  bool ButtonShown(engine::GameObject* button) const;
  void SetReloadNotice(bool shown);
  void TurnTowardAimPoint(float maxDegrees);
  void LongWeaponLatePass();
  engine::GameObject* Rig() const;

  // Animator and audio access, kept in player_controller_av.cpp. With no animator the parameters
  // are still remembered here, so the logic that reads them back behaves the same.
  void FindAnimatorAndAudio();
  void CheckSounds() const;
  void AnimSetFloat(const char* name, float v);
  // The animator's damped set: moves the float toward target with a critically damped step.
  void AnimDampFloat(const char* name, float target, float dampTime, float step);
  void AnimSetInt(const char* name, int v);
  void AnimSetBool(const char* name, bool v);
  void AnimPlay(const char* state);
  void AnimSetLayerWeight(int layer, float w);
  void AnimSetSpeed(float speed);
  void PlayOnSource(engine::AudioSource* source, const std::string& clip, float pitch, bool onlyIfIdle);
  bool SourcePlaying(engine::AudioSource* source) const;
  void PlayOneShotOn(engine::AudioSource* source, const std::string& clip);

  void AnimIKPosition(int goal, const engine::Vec3& position, float weight);
  void AnimIKRotation(int goal, const engine::Quat& rotation, float weight);
  void AnimLookAt(const engine::Vec3& position, float weight);

  struct AnimMirror;
  std::shared_ptr<AnimMirror> animMirror_;

  PlayerHudParts hud_;
  engine::Ref<engine::GameObject> weaponInstance_;
  engine::Ref<engine::Component> hudLinkOwner_;
  std::string roundsText_ = "-/-";
  bool reloadNotice_ = false;
  engine::Quat boneAbdomenRest_{1, 0, 0, 0};
  long long lastIkFrame_ = -1;
  bool rigWired_ = false;
  std::string lastBodySound_;
  std::string lastWeaponSound_;
};

}  // namespace game
