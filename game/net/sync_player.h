#pragma once
// SyncPlayer: the networked behaviour on every player entity. The owner's copy (the local player)
// reports what the character does as commands; the server decides health and stores the shared
// state in synchronised variables; every other copy shows the player from that state.
//
// This file holds the entity's identity (registration under "Player <netId>"), its synchronised
// state and wire form, and the actions the character needs: shots at players and vehicles, the
// shot effects, rockets, respawn, medicine and enemy hits. Movement transmission, weapon models of
// remote views, ragdoll and name transmission, vehicles and chat build on the same state.
//
// Contract:
// - Synchronised variables, dirty bit = position in this order: syncPos 1, syncRot 2,
//   SyncBoneAbdomenX 4, SyncBoneAbdomenY 8, SyncPointLookWeapon 16, SyncIdWeapon 32,
//   SyncIdTypeGun 64, SyncIdGun 128, SyncActiveRagdoll 256, SyncPlayerName 512. Initial form: all
//   ten in order; delta: packed mask then the set ones in order. State every 0.2 s on channel 0.
// - The Call... senders follow the library's rules: refused with an error where no client runs;
//   run at once on the offline game's own server; otherwise sent on channel 0.
// - Damage rule (server, CmdPlayerShot): a request naming another player applies; one naming the
//   sender itself (falls, run-overs, enemy hits, one's own rocket) changes nothing, except the
//   medicine amount -100, which heals by 100 up to MaxHP. Unknown names change nothing.
// - A respawn request from a living player changes nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/net/net_behaviour.h"
#include "game/character/player_controller_links.h"
#include "game/net/player_claims.h"

namespace game {

class SyncPlayerHP;
class PlayerController;
class WeaponParameters;
class ChatGame;
class SyncCar;

}  // namespace game

namespace engine {
class Animator;
class CharacterController;
class RagdollSwitch;
}  // namespace engine

namespace game {

class SyncPlayer : public engine::net::NetworkBehaviour, public PlayerNet {
 public:
  SyncPlayer();

  // --- synchronised state, in wire order ---
  engine::net::SyncVar<engine::Vec3> syncPos{this, engine::Vec3(0)};
  engine::net::SyncVar<float> syncRot{this, 0.0f};
  engine::net::SyncVar<float> SyncBoneAbdomenX{this, 0.0f};
  engine::net::SyncVar<float> SyncBoneAbdomenY{this, 0.0f};
  engine::net::SyncVar<engine::Vec3> SyncPointLookWeapon{this, engine::Vec3(0)};
  engine::net::SyncVar<int32_t> SyncIdWeapon{this, 0};
  engine::net::SyncVar<int32_t> SyncIdTypeGun{this, 0};
  engine::net::SyncVar<int32_t> SyncIdGun{this, 0};
  engine::net::SyncVar<bool> SyncActiveRagdoll{this, false};
  engine::net::SyncVar<std::string> SyncPlayerName{this, std::string()};

  // --- shared fields ---
  bool useHistorycallLerping = true;
  bool StopSyncTransform = false;
  bool PlayerDieTemp = false;
  int32_t letensy = 0;
  std::string remoteLayerName = "RemotePlayer";
  engine::Ref<PlayerController> _PlayerController;
  engine::Ref<SyncPlayerHP> _SyncPlayerHP;
  engine::Ref<WeaponParameters> _WeaponParameters;  // weapon model this instance shows

  // --- operations the character calls (PlayerNet) ---
  std::string PlayerEntityName() const override;
  std::string PlayerName() const override { return SyncPlayerName.value(); }
  // The health as this device last received it; 100 when the entity has no health component.
  int CurrentHP() const override;
  void CallCmdPlayerShot(const std::string& PlayerID, int _damage) override;
  void CallCmdVehicleShot(const std::string& PlayerID, int _damage) override;
  void CallCmdWFXAudioWeapon() override;
  void CallCmdFireBazooka(const engine::Vec3& InstPos, float RotX, float RotY) override;
  void CallCmdRespawnPlayer() override;
  // The medicine request (always -100): a CmdPlayerShot naming this player.
  void UseMedicine(int AddHP) override;
  // An enemy's hit, from the by-name message "ApplyDamage": a CmdPlayerShot naming this player.
  void ApplyDamage(int32_t damage);

  // --- server handlers of commands ---
  void CmdPlayerShot(const std::string& PlayerID, int32_t _damage);
  void CmdVehicleShot(const std::string& PlayerID, int32_t _damage);
  void CmdWFXAudioWeapon();
  void CmdFireBazooka(engine::Vec3 InstPos, float RotX, float RotY);
  void CmdRespawnPlayer();
  // Vehicle model idCar for this player's connection (car_spawner.h checks the id and the cap).
  void CmdCreateCar(int32_t idCar);
  void CallCmdCreateCar(int32_t idCar) override;
  // The server makes at most one car per kCreateCarInterval for a player; more are dropped.
  static constexpr double kCreateCarInterval = 0.5;
  double TimeNextCreateCar = 0;
  double TimeNextCreateCarLog = 0;

  // --- client handlers of remote calls ---
  void RpcWFXAudioWeapon();
  void RpcFireBazooka(engine::Vec3 InstPos, float RotX, float RotY);

  // The entity name, "Player " + network id.
  static std::string EntityName(uint32_t netId);
  // Registers the identifiers with their dispatchers (done once, on first construction).
  static void RegisterRemoteCalls();

  // Change notification of syncPos (the movement part fills it in).
  void SyncPositionValues(const engine::Vec3& latestPos);

  void OnStartServer() override;
  void OnStartClient() override;
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

  // --- movement, pose, weapon models, ragdoll, name and chat (sync_player_motion.cpp,
  // sync_player_remote.cpp, sync_player_state.cpp) ---
  // Transmission by the local player: a value goes out only after it moved past its threshold.
  engine::Vec3 lastPos{0};
  float threshold = 0.2f;
  float lastRot = 0;
  float thresholdRot = 1;
  float lastBoneAbdomenX = 0, lastBoneAbdomenY = 0;
  engine::Vec3 LastSyncPointLookWeapon{0};
  float ThresholdAbdomen = 0.1f;
  // Smooth following of remote views: received positions with one speed sample each.
  std::vector<engine::Vec3> syncPosList;
  std::vector<float> syncPosSpeed;
  float lerpRate = 0;
  float closeEnough = 0.2f;
  engine::Ref<engine::GameObject> cameraPlayer;
  float CharCenterY = 0.9f, CharHeight = 1.8f;
  engine::Ref<engine::GameObject> BoneAbdomen, WeaponBone, PointLeftHand;
  engine::Quat StartRotWeaponBone{1, 0, 0, 0};
  engine::Ref<engine::AudioSource> PlayerAction;
  std::string SndPlayerMove = "Sound/Player/SndMove";
  std::string SndWeaponChange = "Sound/Player/SndWeaponChange";
  // Weapon model shown by this instance (99: none yet, so the first comparison sees a change).
  int32_t IdWeaponTemp = 99, IdTypeGunTemp = 0, IdGunTemp = 0;
  double TimeResendingIDWeapon = 0, TimeResendingIDTypeGun = 0, TimeResendingIDGun = 0;
  double TimeRepeatActiveRagdoll = 0, TimeResendingName = 0;
  engine::Ref<ChatGame> _chatGame;
  engine::Ref<engine::Component> vehicleSwitcher;  // the HUD object's vehicle switch, when present
  // syncPos as received: the checks and the store of SyncPositionValues, then the smooth queue.
  void SyncPositionReceived(const engine::Vec3& latestPos);
  // Its last step: a smooth view queues the position with a speed sample; a snapped one empties
  // its queue.
  void QueuePosition(const engine::Vec3& latestPos);
  // The body colour the server picked (0..3), -1 elsewhere.
  int bodyColour = -1;

  // Local player, every frame (in this order after the latency).
  void TransmitTransform();
  void TransmitBoneAbdomen();
  void TransmitWeaponShoting();
  void TransmitOptionsPlayer();
  void ChecHPPlayer();
  // Being run over (sync_player_run_over.cpp): a car touching this player in two checks in a row
  // at a speed measure above 5 knocks it over; the request names the player itself.
  void DetectVehicles();
  engine::Ref<SyncCar> SyncCarVehicle;  // the car noted by the previous check with a hit
  // Any other instance.
  void HistoricalLerpingTransform();
  void OrdinaryLerping();
  void InstWeaponToPlayer();
  void ApplicationOptionsPlayer();
  void ChooseFollowMode();
  void CrouchCollider();
  void BoneAbdomenTransform();
  void PlayerSound(int idSnd, float speedSnd);
  void SelectColorMesh();
  // |a - b| > limit, the plain difference: a yaw wrapping from 359 to 0 is a change of 359.
  static bool CheckThreshold(float a, float b, float limit);
  // Chat: CmdSendMessage with this player's name and the text.
  void SendMessagePlayer(const std::string& messagePlayer);
  // Server only: a chat line from the server itself (sender "Server") to every client, through
  // this entity's RpcSend, and into the server's own chat. False when this is no server copy.
  bool SendServerLine(const std::string& text);

  // --- server handlers of the state commands, client handler of the chat line ---
  void CmdActiveRagdoll(bool newValue);
  void CmdSyncPlayerName(std::string namePlaeyr);
  void CmdChangeIdWeapon(int32_t idWeapon);
  void CmdChangeIdTypeGun(int32_t idTypeGun);
  void CmdChangeIdGun(int32_t idGun);
  void CmdBoneAbdomenX(float AbdomenX);
  void CmdBoneAbdomenY(float AbdomenY);
  void CmdPointLookWeaponPosition(engine::Vec3 pos);
  void CmdProvidePositionToServer(engine::Vec3 pos);
  void CmdProvideRotationToServer(float rot);
  void CmdSendMessage(std::string namePlayer, std::string messagePlayer);
  void RpcSend(std::string namePlayer, std::string messagePlayer);
  // Registers the identifiers above (once per process); RegisterRemoteCalls covers the rest.
  static void RegisterStateCalls();

  // Read by dumps and tests.
  bool RagdollShown() const;
  double RecoveryEndsAt() const { return recoveryEnd_; }
  const std::string& LastViewSound() const { return lastSound_; }

  void Update() override;
  void LateUpdate() override;
  void OnAnimatorIK(int layer) override;

 private:
  // The server's checks of what this player's client claims (player_claims.h).
  bool TrustsClaims() const;
  engine::Vec3 ClaimedPosition() const;
  bool ClaimedShotPossible(const SyncPlayerHP& target, const std::string& targetId, int32_t damage);
  enum class Claim { Damage, Medicine, Reach, Rocket, Position, Count };
  void RefuseClaim(Claim kind, const std::string& line);  // one log line a second per kind at most
  MoveGate moveGate_;
  // The resting place is resent this many times, this far apart, after the last move.
  static constexpr int kRestResends = 5;
  static constexpr double kRestResendInterval = 0.25;
  int restResends_ = 0;
  double nextRestResend_ = 0;
  double lastRocketAt_ = -1e9;
  double nextRefusalLog_[static_cast<int>(Claim::Count)] = {-1e9, -1e9, -1e9, -1e9, -1e9};
  int refusedClaims_[static_cast<int>(Claim::Count)] = {};

  void RegisterEntity();
  // The local player's camera rig follows this person's camera point.
  void PointCameraRigAtPlayer();
  // Hands a rocket built on the shooter's own device this player, so its blast requests damage.
  void AttachShooter(engine::GameObject* rocket);
  bool registered_ = false;
  // Creation steps that need the scene and roles (run once, at the first update).
  void StartNetworked();
  bool networkedStarted_ = false;
  std::string lastSound_;  // the last sound a remote view played (PlayerSound)
  double recoveryEnd_ = -1;  // when a remote view ends its 2 s ragdoll recovery (-1: none)
  // This object's own mover, animator and ragdoll switch, which every view reads each frame:
  // looked up again only while not found (or gone), not by a walk over its components per call.
  engine::CharacterController* Mover() const;
  engine::Animator* BodyAnimator() const;
  engine::RagdollSwitch* Ragdoll() const;
  mutable engine::Ref<engine::CharacterController> mover_;
  mutable engine::Ref<engine::Animator> animator_;
  mutable engine::Ref<engine::RagdollSwitch> ragdoll_;
};

}  // namespace game
