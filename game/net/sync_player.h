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
#include <string>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/net/net_behaviour.h"
#include "game/character/player_controller_links.h"

namespace game {

class SyncPlayerHP;
class PlayerController;
class WeaponParameters;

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
  void CmdPlayerShot(std::string PlayerID, int32_t _damage);
  void CmdVehicleShot(std::string PlayerID, int32_t _damage);
  void CmdWFXAudioWeapon();
  void CmdFireBazooka(engine::Vec3 InstPos, float RotX, float RotY);
  void CmdRespawnPlayer();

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

 private:
  void RegisterEntity();
  // The local player's camera rig follows this person's camera point.
  void PointCameraRigAtPlayer();
  // Hands a rocket built on the shooter's own device this player, so its blast requests damage.
  void AttachShooter(engine::GameObject* rocket);
  bool registered_ = false;
};

}  // namespace game
