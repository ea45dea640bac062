#pragma once
// SyncCarDamage: the second networked behaviour on every vehicle entity, beside SyncCar. It carries
// the vehicle's damage commands, shows damage as black smoke, runs the destruction when the health
// reaches 0 (the blast that hurts and pushes what is near, the driver's death, the explosion and
// the burnt look, the wheels torn off, the removal 10 s later), and gives the cars that other
// devices drive their engine and skid sounds and their wheels (SkidWheel).
//
// Contract:
// - Commands (from the device with authority over the vehicle), channel 0:
//     CmdVehicleShot(PlayerID, _damage)  the vehicle's health by name: TakeDamage(_damage)
//     CmdPlayerShot(PlayerID, _damage)   the player's health by name: TakeDamage(_damage, true)
//   The server takes only what the game itself sends: a vehicle naming itself with 0..99999 (the
//   shop's removal of a previous car), or, once this vehicle is destroyed and for 10 s, blast
//   damage of 0..50, at most kMaxBlastRequests of them. Anything else is dropped with one log line.
// - Every frame on every instance (CheckDestroyCar): where a client runs, health below 100 starts
//   the black smoke once. At health 0, once, after SyncCar's set-up: VehicleDestroyed; the driven instance unseats its
//   local driver and runs the blast; the server kills a seated driver (100 with the fall flag),
//   unseats him on every peer and removes the entity 10 s later (on every peer); where a client
//   runs (not on a dedicated server): the explosion "PrefEffects/Explosion" as a child, the body
//   thrown up and over, the driving components off (driven instance), the four wheels torn off
//   and the body burnt ("Materials/CrashMetal"). SyncCar's SmokeBlack is the smoke.
// - Blast (driven instance, once): every collider within 5 m; "Vehicle" colliders get
//   CmdVehicleShot(root name, (5 - d) x 10 truncated) and their bodies a push of strength u x 10
//   (u = mass x 0.5 of the last such body, upward modifier u), "Player" colliders
//   CmdPlayerShot(name, (5 - d) x 10 truncated) and are knocked over on this device.
// - Instances not driven, on clients, after SyncCar's set-up (which gives the wheel visuals their
//   SkidWheel): the template's own audio objects go, an engine source (looping, playing) and a
//   skid source are made ("audio", 100 m, 3D, linear), and 0.5 s later a front and a back skid
//   wheel are chosen to drive the skid sound. Every frame in smooth mode on clients (SndVehicle): skid volume toward 0.6 or 0 at 5 a
//   second; engine pitch speedVehicle / 180 + 0.4 and volume speedVehicle / 50 + 0.4 while moving,
//   both easing to 0.4 at 2 a second when still. In snap mode (far or unseen) both are silent.
#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/net/net_behaviour.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace game {

class SkidWheel;
class SyncCar;
class SyncVehicleHP;

class SyncCarDamage : public engine::net::NetworkBehaviour {
 public:
  static constexpr float kBlastRadius = 5;
  static constexpr int32_t kMaxBlastDamage = 50;   // (5 - 0) x 10
  static constexpr int kMaxBlastRequests = 64;     // per destroyed vehicle
  static constexpr float kRemoveAfter = 10;
  static constexpr int32_t kSmokeBelow = 100;
  static constexpr int32_t kDriverDeath = 100;
  static constexpr float kLiftForce = 400000;
  static constexpr float kTipTorque = 200000;

  SyncCarDamage();

  bool enableEmission = false;
  engine::Ref<engine::AudioSource> ThrottleSource, skidSource;
  float volumeSkid = 0, volumeEngine = 0, pitchEngine = 0;
  engine::Ref<SkidWheel> _skidWheelFront, _skidWheelBack;

  // --- senders (driven instance) ---
  void CallCmdVehicleShot(const std::string& PlayerID, int _damage);
  void CallCmdPlayerShot(const std::string& PlayerID, int _damage);
  // --- server handlers ---
  void CmdVehicleShot(std::string PlayerID, int32_t _damage);
  void CmdPlayerShot(std::string PlayerID, int32_t _damage);

  // --- the steps, public for the tests ---
  void CheckDestroyCar();
  void BlastDamage();
  void EffectCarDesdroy();
  void CarDisableComponents(bool destroy);
  engine::AudioSource* CreateAudioSource(const engine::AudioClipRef& clip, bool loop, bool playImmediately,
                                         const engine::Vec3& position);
  void SndVehicle();
  void readSkidWhell();

  // --- read by the dump ---
  bool Destroyed() const;
  int WheelsAttached() const;
  bool removalStarted() const { return removalStarted_; }

  static void RegisterRemoteCalls();

  void Awake() override;
  void Update() override;

 private:
  SyncCar* Car() const;
  bool ClientRuns() const;
  void SetUpNotDriven();
  bool AcceptBlast(const char* what, const std::string& target, int32_t damage);
  engine::Routine RemoveLater();
  engine::Routine ReadSkidWheelsLater();
  engine::Ref<SyncCar> car_;
  engine::Ref<SyncVehicleHP> hp_;
  bool setUp_ = false;
  bool blasted_ = false;
  bool removalStarted_ = false;
  double destroyedAt_ = -1;
  int blastRequests_ = 0;
};

}  // namespace game
