// SyncPlayer: the state commands (ids, ragdoll, name, pose, transform), the weapon-id, ragdoll and
// name transmission of the local player with their resend times, death and standing up, and the
// chat line's command and remote call.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/net/remote_calls.h"
#include "engine/physics/ragdoll_switch.h"
#include "engine/ui/rich_text.h"
#include "game/character/elements_control_phone.h"
#include "game/character/player_controller.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/net/chat_game.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_player_ids.h"

namespace game {

namespace ids = sync_player_ids;

void SyncPlayer::RegisterStateCalls() {
  static const bool done = [] {
    using engine::net::RegisterCommand;
    using engine::net::RegisterRpc;
    RegisterCommand<&SyncPlayer::CmdActiveRagdoll>(ids::CmdActiveRagdoll, "CmdActiveRagdoll", 0);
    RegisterCommand<&SyncPlayer::CmdSyncPlayerName>(ids::CmdSyncPlayerName, "CmdSyncPlayerName", 0);
    RegisterCommand<&SyncPlayer::CmdChangeIdWeapon>(ids::CmdChangeIdWeapon, "CmdChangeIdWeapon", 0);
    RegisterCommand<&SyncPlayer::CmdChangeIdTypeGun>(ids::CmdChangeIdTypeGun, "CmdChangeIdTypeGun", 0);
    RegisterCommand<&SyncPlayer::CmdChangeIdGun>(ids::CmdChangeIdGun, "CmdChangeIdGun", 0);
    RegisterCommand<&SyncPlayer::CmdBoneAbdomenX>(ids::CmdBoneAbdomenX, "CmdBoneAbdomenX", 0);
    RegisterCommand<&SyncPlayer::CmdBoneAbdomenY>(ids::CmdBoneAbdomenY, "CmdBoneAbdomenY", 0);
    RegisterCommand<&SyncPlayer::CmdPointLookWeaponPosition>(ids::CmdPointLookWeaponPosition,
                                                             "CmdPointLookWeaponPosition", 0);
    RegisterCommand<&SyncPlayer::CmdProvidePositionToServer>(ids::CmdProvidePositionToServer,
                                                             "CmdProvidePositionToServer", 1);
    RegisterCommand<&SyncPlayer::CmdProvideRotationToServer>(ids::CmdProvideRotationToServer,
                                                             "CmdProvideRotationToServer", 1);
    RegisterCommand<&SyncPlayer::CmdSendMessage>(ids::CmdSendMessage, "CmdSendMessage", 0);
    RegisterRpc<&SyncPlayer::RpcSend>(ids::RpcSend, "RpcSend", 0);
    return true;
  }();
  (void)done;
}

namespace {
// Identifiers are part of the protocol: known before the first message can arrive.
const bool kStateCallsRegistered = (SyncPlayer::RegisterStateCalls(), true);
}  // namespace

// --- server handlers: the owner's values become the shared state ---

void SyncPlayer::CmdActiveRagdoll(bool newValue) { SyncActiveRagdoll = newValue; }
namespace {
// Text that other players will see as it came: no markup and no line breaks, so a name or a chat
// line cannot pass itself off as another player's line or as the highlight of one's own.
// Longer text is cut (at a whole UTF-8 character), so nobody relays kilobytes to every player.
std::string PlainLine(const std::string& text, size_t maxBytes) {
  std::string out = engine::StripRichText(text.size() > 4 * maxBytes ? text.substr(0, 4 * maxBytes) : text);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (out.size() > maxBytes) {
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

constexpr size_t kMaxNameBytes = 48;
constexpr size_t kMaxChatLineBytes = 300;
}  // namespace

void SyncPlayer::CmdSyncPlayerName(std::string namePlaeyr) { SyncPlayerName = PlainLine(namePlaeyr, kMaxNameBytes); }
void SyncPlayer::CmdChangeIdWeapon(int32_t idWeapon) { SyncIdWeapon = idWeapon; }
void SyncPlayer::CmdChangeIdTypeGun(int32_t idTypeGun) { SyncIdTypeGun = idTypeGun; }
void SyncPlayer::CmdChangeIdGun(int32_t idGun) { SyncIdGun = idGun; }
// A pose or aim that is not a number would be relayed to every view and bend its bones or aim
// its weapon at nothing: such a value is dropped, whoever sent it, and the last one stays.
void SyncPlayer::CmdBoneAbdomenX(float AbdomenX) {
  if (std::isfinite(AbdomenX)) SyncBoneAbdomenX = AbdomenX;
}
void SyncPlayer::CmdBoneAbdomenY(float AbdomenY) {
  if (std::isfinite(AbdomenY)) SyncBoneAbdomenY = AbdomenY;
}
void SyncPlayer::CmdPointLookWeaponPosition(engine::Vec3 pos) {
  if (Finite(pos)) SyncPointLookWeapon = pos;
}

void SyncPlayer::CmdProvidePositionToServer(engine::Vec3 pos) {
  if (!Finite(pos)) {
    RefuseClaim(Claim::Position, "position " + Describe(pos) + " refused: not a place");
    return;
  }
  if (TrustsClaims()) {
    const double now = world().time().time;
    if (!moveGate_.Accept(pos, now)) {
      RefuseClaim(Claim::Position, "position " + Describe(pos) + " refused: not reachable from " +
                  Describe(moveGate_.Last()));
      return;
    }
  }
  syncPos = pos;
}
void SyncPlayer::CmdProvideRotationToServer(float rot) {
  if (std::isfinite(rot)) syncRot = rot;
}

// --- chat ---

void SyncPlayer::SendMessagePlayer(const std::string& messagePlayer) {
  CallCommand(ids::CmdSendMessage, SyncPlayerName.value(), messagePlayer);
}

void SyncPlayer::CmdSendMessage(std::string namePlayer, std::string messagePlayer) {
  // The line goes out under the sender's own synchronised name, whatever name the message
  // carried: the command runs on the sender's entity, so that name is the one it owns.
  (void)namePlayer;
  namePlayer = SyncPlayerName.value();
  messagePlayer = PlainLine(messagePlayer, kMaxChatLineBytes);
  CallRpc(ids::RpcSend, namePlayer, messagePlayer);
  if (!_chatGame) _chatGame = world().FindObjectOfType<ChatGame>();
  // A host's own client hears the remote call as well; the server copy of the list is the same
  // list there, so it is added once, by the remote call.
  if (_chatGame && !net()->LocalClientActive()) {
    _chatGame->AddMessagePlayer(namePlayer, messagePlayer);
  }
  if (_chatGame) _chatGame->server = true;
}

bool SyncPlayer::SendServerLine(const std::string& text) {
  if (!isServer()) return false;
  const std::string name = "Server";
  const std::string line = PlainLine(text, kMaxChatLineBytes);
  CallRpc(ids::RpcSend, name, line);
  if (!_chatGame) _chatGame = world().FindObjectOfType<ChatGame>();
  if (_chatGame && !net()->LocalClientActive()) _chatGame->AddMessagePlayer(name, line);
  return true;
}

void SyncPlayer::RpcSend(std::string namePlayer, std::string messagePlayer) {
  if (!_chatGame) _chatGame = world().FindObjectOfType<ChatGame>();
  if (_chatGame) _chatGame->AddMessagePlayer(namePlayer, messagePlayer);
}

// --- local player: weapon ids, ragdoll and name ---

void SyncPlayer::TransmitWeaponShoting() {
  if (!net() || !net()->ClientActive() || !_PlayerController) return;
  const double now = world().time().time;
  const PlayerController& pc = *_PlayerController;
  auto resend = [&](int local, int32_t shared, double& nextTime, uint32_t cmd) {
    if (local == shared || nextTime > now) return;
    CallCommand(cmd, static_cast<int32_t>(local));
    nextTime = now + 1;
  };
  resend(pc.IDWeapon, SyncIdWeapon.value(), TimeResendingIDWeapon, ids::CmdChangeIdWeapon);
  resend(pc.IdTypeGun, SyncIdTypeGun.value(), TimeResendingIDTypeGun, ids::CmdChangeIdTypeGun);
  resend(pc.IdGun, SyncIdGun.value(), TimeResendingIDGun, ids::CmdChangeIdGun);
}

namespace {
bool LocalRagdolled(const engine::GameObject* o) {
  const auto* r = o->GetComponent<engine::RagdollSwitch>();
  return r && r->isRagdoll();
}
}  // namespace

void SyncPlayer::TransmitOptionsPlayer() {
  if (!net() || !net()->ClientActive()) return;
  const double now = world().time().time;
  if (CurrentHP() > 0) {
    const bool local = LocalRagdolled(gameObject());
    if (SyncActiveRagdoll.value() != local && TimeRepeatActiveRagdoll <= now) {
      CallCommand(ids::CmdActiveRagdoll, local);
      TimeRepeatActiveRagdoll = now + 0.5;
    }
  }
  if (SyncPlayerName.value().empty() && TimeResendingName <= now) {
    CallCommand(ids::CmdSyncPlayerName, PlayerPrefs::Of(world()).GetString(KeyNamePlayer));
    TimeResendingName = now + 1;
  }
}

void SyncPlayer::ChecHPPlayer() {
  const double now = world().time().time;
  if (CurrentHP() <= 0) {
    // A driver who dies falls out of the car (and the server hears it, so no peer keeps him seated).
    if (!PlayerDieTemp && _PlayerController) {
      if (VehicleSwitchLink* vs = _PlayerController->VehicleSwitch(); vs && vs->VehicleUse()) vs->LeaveVehicle(nullptr);
    }
    PlayerDieTemp = true;
    if (_PlayerController) {
      if (!_PlayerController->Ragdolled()) _PlayerController->TakeOnOffRagdoll(true);
    } else if (auto* r = gameObject()->GetComponent<engine::RagdollSwitch>()) {
      r->SetRagdoll(true);
    }
    if (LocalRagdolled(gameObject()) && !SyncActiveRagdoll.value() && TimeRepeatActiveRagdoll <= now) {
      CallCommand(ids::CmdActiveRagdoll, true);
      TimeRepeatActiveRagdoll = now + 1;
    }
  } else if (PlayerDieTemp) {
    // Health came back (the server's respawn): stand up and give back the on-foot controls.
    PlayerDieTemp = false;
    if (_PlayerController) {
      _PlayerController->TakeOnOffRagdoll(false);
    } else if (auto* r = gameObject()->GetComponent<engine::RagdollSwitch>()) {
      r->SetRagdoll(false);
    }
    if (vehicleSwitcher) {
      auto show = [this](const char* name, bool on) {
        for (const auto& o : world().AllObjects()) {
          if (o->name() == name && !o->destroyPending()) o->SetActive(on);
        }
      };
      show(kPanelPlayerControll, true);
      show(kPanelVehicleControl, false);
    }
  }
}

}  // namespace game
