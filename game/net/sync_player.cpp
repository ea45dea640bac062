// SyncPlayer: the remote-call table, the requests the character sends (PlayerNet), the server's
// command handlers with the checks of what a client claims, the client handlers, and start-up.
#include "game/net/sync_player.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/remote_calls.h"
#include "engine/physics/layers.h"
#include "engine/visual/particle_effect.h"
#include "game/character/camera_behaviour.h"
#include "game/character/controller_button.h"
#include "game/character/projectile.h"
#include "game/character/player_controller.h"
#include "game/foundation/weapon_parameters.h"
#include "game/foundation/weapon_catalogue.h"
#include "game/net/game_manager.h"
#include "game/net/player_claims.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_player_ids.h"
#include "game/net/sync_vehicle_hp.h"

namespace game {

namespace ids = sync_player_ids;

SyncPlayer::SyncPlayer() {
  syncInterval = 0.2f;
  syncChannel = 0;
  syncPos.SetHook([this](const engine::Vec3& p) { SyncPositionValues(p); });
  RegisterRemoteCalls();
}

void SyncPlayer::RegisterRemoteCalls() {
  // The lambda runs only when this static is first initialised, so further players return without
  // registering the same ids again.
  static const bool done = [] {
    using engine::net::RegisterCommand;
    using engine::net::RegisterRpc;
    RegisterCommand<&SyncPlayer::CmdRespawnPlayer>(ids::CmdRespawnPlayer, "CmdRespawnPlayer", 0);
    RegisterCommand<&SyncPlayer::CmdPlayerShot>(ids::CmdPlayerShot, "CmdPlayerShot", 0);
    RegisterCommand<&SyncPlayer::CmdVehicleShot>(ids::CmdVehicleShot, "CmdVehicleShot", 0);
    RegisterCommand<&SyncPlayer::CmdWFXAudioWeapon>(ids::CmdWFXAudioWeapon, "CmdWFXAudioWeapon", 0);
    RegisterCommand<&SyncPlayer::CmdFireBazooka>(ids::CmdFireBazooka, "CmdFireBazooka", 0);
    RegisterRpc<&SyncPlayer::RpcWFXAudioWeapon>(ids::RpcWFXAudioWeapon, "RpcWFXAudioWeapon", 0);
    RegisterRpc<&SyncPlayer::RpcFireBazooka>(ids::RpcFireBazooka, "RpcFireBazooka", 0);
    return true;
  }();
  (void)done;
}

std::string SyncPlayer::EntityName(uint32_t netId) { return "Player " + std::to_string(netId); }

std::string SyncPlayer::PlayerEntityName() const { return EntityName(netId()); }

int SyncPlayer::CurrentHP() const { return _SyncPlayerHP ? _SyncPlayerHP->CurrentHP.value() : 100; }

// --- senders ---

void SyncPlayer::CallCmdPlayerShot(const std::string& PlayerID, int _damage) {
  CallCommand(ids::CmdPlayerShot, PlayerID, static_cast<int32_t>(_damage));
}

void SyncPlayer::CallCmdVehicleShot(const std::string& PlayerID, int _damage) {
  CallCommand(ids::CmdVehicleShot, PlayerID, static_cast<int32_t>(_damage));
}

void SyncPlayer::CallCmdWFXAudioWeapon() { CallCommand(ids::CmdWFXAudioWeapon); }

void SyncPlayer::CallCmdFireBazooka(const engine::Vec3& InstPos, float RotX, float RotY) {
  CallCommand(ids::CmdFireBazooka, InstPos, RotX, RotY);
}

void SyncPlayer::CallCmdRespawnPlayer() { CallCommand(ids::CmdRespawnPlayer); }

// The amount goes out unchanged. The server takes exactly -100 as medicine and refuses every other
// negative amount, so AddHP has to be -100.
void SyncPlayer::UseMedicine(int AddHP) { CallCmdPlayerShot(PlayerEntityName(), AddHP); }

void SyncPlayer::ApplyDamage(int32_t damage) { CallCmdPlayerShot(PlayerEntityName(), damage); }

bool SyncPlayer::OnMessage(std::string_view name, const engine::MessageArg& arg) {
  if (name != "ApplyDamage") return false;
  ApplyDamage(engine::MessageInt(arg));
  return true;
}

// --- server handlers ---

void SyncPlayer::CmdPlayerShot(const std::string& PlayerID, int32_t _damage) {
  SyncPlayerHP* target = GameManager::Of(world()).GetPlayerHP(PlayerID);
  if (!target) return;  // not registered (left, or never existed): nothing changes
  if (!ClaimedShotPossible(*target, PlayerID, _damage)) return;
  // Requests naming the sender itself (falls, run-overs, enemy hits, its own rocket) are not
  // applied; TakeDamage still lets the medicine amount through.
  const bool apply = PlayerID != PlayerEntityName();
  target->TakeDamage(_damage, apply);
}

void SyncPlayer::CmdVehicleShot(const std::string& PlayerID, int32_t _damage) {
  if (!AcceptVehicleDamage(PlayerID, _damage)) return;  // a repair or more than any weapon: forged
  SyncVehicleHP* target = GameManager::Of(world()).GetVehicleHP(PlayerID);
  if (!target) return;
  target->TakeDamage(_damage);
}

// The server decides nothing about the effects; it relays the call to the clients, whose handler
// skips the shooter.
void SyncPlayer::CmdWFXAudioWeapon() { CallRpc(ids::RpcWFXAudioWeapon); }

void SyncPlayer::CmdFireBazooka(engine::Vec3 InstPos, float RotX, float RotY) {
  // Non-finite numbers are refused from anyone, the host's player included, before they can reach
  // the distance test or the clients. The muzzle distance is tested only for players on other
  // devices, against the position the server believes.
  if (!Finite(InstPos) || !std::isfinite(RotX) || !std::isfinite(RotY) ||
      (TrustsClaims() && engine::Distance(InstPos, ClaimedPosition()) > kMaxMuzzleDistance)) {
    RefuseClaim(Claim::Rocket, "CmdFireBazooka from " + Describe(InstPos) + " refused: not where this player stands");
    return;
  }
  // Set only for an accepted rocket. ClaimedShotPossible uses this time to choose the reach for
  // the damage requests that follow.
  lastRocketAt_ = world().time().time;
  CallRpc(ids::RpcFireBazooka, InstPos, RotX, RotY);
}

void SyncPlayer::CmdRespawnPlayer() {
  SyncPlayerHP* hp = _SyncPlayerHP ? _SyncPlayerHP.Get() : gameObject()->GetComponent<SyncPlayerHP>();
  if (!hp || hp->CurrentHP.value() > 0) return;  // a living player's request changes nothing
  hp->SetDefaults();
  moveGate_.Forget();  // the owner puts its person at a respawn point of its own choosing
}

// --- what the server believes of this player's claims ---

bool SyncPlayer::TrustsClaims() const {
  // The host's own player is this process itself; everyone else's claims are checked.
  return !(isServer() && isLocalPlayer());
}

engine::Vec3 SyncPlayer::ClaimedPosition() const {
  // The last position held by the move gate counts first; when it has none, the entity's own
  // position stands in.
  return moveGate_.Known() ? moveGate_.Last() : transform().position();
}

bool SyncPlayer::ClaimedShotPossible(const SyncPlayerHP& target, const std::string& targetId, int32_t damage) {
  const bool self = targetId == PlayerEntityName();
  // Medicine has to be tested first, because -100 would fail the range test below. It is granted
  // only to a living player naming itself.
  if (damage == SyncPlayerHP::kMedicineAmount) {
    if (self && target.CurrentHP.value() > 0) return true;
    RefuseClaim(Claim::Medicine, "medicine for \"" + targetId + "\" refused: " + (self ? "this player is dead" : "not this player"));
    return false;
  }
  // Both 0 and the limit itself are allowed. The limit is worked out from the weapon catalogue and
  // the rocket blast radius, so changed weapon data changes what is accepted here.
  if (damage < 0 || damage > MaxDamagePerRequest(GameWeaponCatalogue(), kRocketBlastRadius)) {
    RefuseClaim(Claim::Damage, "damage " + std::to_string(damage) + " to \"" + targetId + "\" refused: no weapon deals that");
    return false;
  }
  // TrustsClaims is true when the claims need checking, the reverse of what the name suggests.
  // Requests naming the sender skip the distance as well, since CmdPlayerShot does not apply their
  // damage.
  if (self || !TrustsClaims()) return true;
  // A request carries only a name and an amount, not the weapon, so the time since the last
  // accepted rocket picks the reach. The initial -1e9 keeps the rocket reach off until a first
  // rocket.
  const bool rocketFlying = world().time().time - lastRocketAt_ <= kRocketFlightSeconds;
  const float reach = rocketFlying ? kRocketReach : kShotReach;
  const float d = engine::Distance(ClaimedPosition(), target.transform().position());
  if (d <= reach) return true;
  RefuseClaim(Claim::Reach, "damage to \"" + targetId + "\" refused: " + std::to_string(static_cast<int>(d)) +
              " m away, out of reach");
  return false;
}

void SyncPlayer::RefuseClaim(Claim kind, const std::string& line) {
  const int k = static_cast<int>(kind);
  ++refusedClaims_[k];
  const double now = world().time().time;
  // Each kind has its own clock and count. With refusals of one kind at 10.0, 10.3, 10.7 and 11.2
  // s, the first prints alone, the next two are silent, and the last prints with a count of 3,
  // itself included.
  if (now < nextRefusalLog_[k]) return;
  nextRefusalLog_[k] = now + 1.0;
  const int n = refusedClaims_[k];
  engine::log::Warning(PlayerEntityName() + ": " + line +
                       (n > 1 ? " (" + std::to_string(n) + " of the kind refused since the last line)" : ""));
  refusedClaims_[k] = 0;
}

// --- client handlers ---

void SyncPlayer::RpcWFXAudioWeapon() {
  if (isLocalPlayer()) return;  // the shooter already saw and heard its own shot
  // The flash and sound come from the weapon this copy currently shows, since the call names none;
  // without a model nothing plays.
  WeaponParameters* weapon = _WeaponParameters.Get();
  if (!weapon) return;
  if (auto* flash = weapon->WFX_particleSystem.Get()) flash->Play();
  if (_PlayerController) _PlayerController->SoundWeapon(weapon->SoundFire);
}

void SyncPlayer::RpcFireBazooka(engine::Vec3 InstPos, float RotX, float RotY) {
  // Each client that gets the call builds its own rocket, the shooter's device included. RotX and
  // RotY are the only angles; roll is 0.
  engine::GameObject* rocket = world().Instantiate("PrefWeapons/Rocket", InstPos, engine::Euler(RotX, RotY, 0));
  if (!rocket) return;
  // Only the shooter's copy requests damage when it bursts; every other copy is for show.
  if (isLocalPlayer()) AttachShooter(rocket);
}

// --- identity and start-up ---

void SyncPlayer::RegisterEntity() {
  // Looked up afresh instead of through _SyncPlayerHP, so registration does not depend on Awake
  // having run first.
  SyncPlayerHP* hp = gameObject()->GetComponent<SyncPlayerHP>();
  if (!hp) {
    engine::log::Warning("SyncPlayer: the player entity has no SyncPlayerHP; it cannot be hit");
    return;
  }
  // Shot requests name their target by this same string, so the key has to come from EntityName
  // for GetPlayerHP to find it.
  GameManager::Of(world()).RegiserPlayer(EntityName(netId()), hp);
  registered_ = true;
}

void SyncPlayer::OnStartServer() { RegisterEntity(); }

void SyncPlayer::OnStartClient() { RegisterEntity(); }

void SyncPlayer::OnDisable() {
  // The flag keeps an entity that never registered from removing an entry, and a second disable
  // from doing so again.
  if (registered_) GameManager::Of(world()).UnRegisterPlayer(gameObject()->name());
  registered_ = false;
}

void SyncPlayer::Awake() {
  _PlayerController = gameObject()->GetComponent<PlayerController>();
  _SyncPlayerHP = gameObject()->GetComponent<SyncPlayerHP>();
}

void SyncPlayer::Start() {
  if (isLocalPlayer()) {
    PointCameraRigAtPlayer();
  } else {
    // Another device drives this copy: its character and buttons stay off here.
    if (_PlayerController) _PlayerController->SetEnabled(false);
    if (auto* buttons = gameObject()->GetComponent<ControllerButton>()) buttons->SetEnabled(false);
    gameObject()->SetLayerRecursively(engine::physics::layer::RemotePlayer);
    // On a server this flag goes off; only a pure client's view of another player has it on here.
    useHistorycallLerping = !isServer();
  }
}

void SyncPlayer::PointCameraRigAtPlayer() {
  CameraBehaviour* rig = FindCameraRig(world());
  if (!rig || !_PlayerController) return;
  rig->PointCam = _PlayerController->PointCam.Get();
  rig->CarCamera = false;
}

void SyncPlayer::AttachShooter(engine::GameObject* rocket) {
  if (auto* projectile = rocket->GetComponent<Projectile>()) projectile->SetShooter(this);
}

// Reached through the hook set in the constructor. A process that runs no client goes no further
// than the first check.
void SyncPlayer::SyncPositionValues(const engine::Vec3& latestPos) {
  if (!RequireClient("SyncPositionValues")) return;
  if (isLocalPlayer()) return;  // the owner ignores the echo of its own position
  syncPos = latestPos;
}

}  // namespace game
