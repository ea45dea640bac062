// Any bytes as what reaches the networked player in an offline game (a server without a socket
// and its own local client, as the game starts it), on the real player template: commands of the
// host's own player through the server's command dispatch; commands of another player, as the
// server runs them for that player's remote owner (whose claims it checks), and the same sent by
// the host's client, which the dispatch must refuse (it does not own that player); remote calls
// through the local client's dispatch; state forms on a player view as a client keeps for someone
// else. Checked: nothing crashes; what the server keeps from commands is a finite place, turn,
// pose and aim, a name within its cap, health within 0..MaxHP.
//
// Input: a run of messages, each [pick][length][body]; the pick chooses the message from the
// tables below.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/message.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/net_writer.h"
#include "engine/net/protocol.h"
#include "engine/net/remote_calls.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/content/player_template.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_player_ids.h"

namespace {

namespace ids = game::sync_player_ids;
using engine::net::NetSystem;

const uint32_t kCommands[] = {
    ids::CmdCreateCar,       ids::CmdActiveRagdoll,      ids::CmdRespawnPlayer,
    ids::CmdSyncPlayerName,  ids::CmdChangeIdWeapon,     ids::CmdChangeIdTypeGun,
    ids::CmdChangeIdGun,     ids::CmdPlayerShot,         ids::CmdVehicleShot,
    ids::CmdWFXAudioWeapon,  ids::CmdFireBazooka,        ids::CmdBoneAbdomenX,
    ids::CmdBoneAbdomenY,    ids::CmdPointLookWeaponPosition, ids::CmdProvidePositionToServer,
    ids::CmdProvideRotationToServer, ids::CmdSendMessage,
};
const uint32_t kRpcs[] = {ids::RpcWFXAudioWeapon, ids::RpcFireBazooka, ids::RpcSend};
constexpr size_t kNumCommands = sizeof(kCommands) / sizeof(kCommands[0]);
constexpr size_t kNumRpcs = sizeof(kRpcs) / sizeof(kRpcs[0]);
// Picks: commands of the local player, of the other player (its owner's, then the host's), remote
// calls, an initial form and a delta on the view, one frame.
constexpr size_t kPicks = 3 * kNumCommands + kNumRpcs + 3;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Game {
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  engine::World world{3};
  game::ScopedPlayerPrefs bind{world, *store};
  NetSystem& net = NetSystem::Of(world);
  game::SyncPlayer* me = nullptr;
  game::SyncPlayer* other = nullptr;  // a second player of the server, owned by no connection
  game::SyncPlayer* view = nullptr;   // a player as a client shows someone else

  Game() {
    engine::PhysicsSystem::Of(world);
    engine::AnimationSystem::Install(world);
    world.RegisterScene("Menu", [](engine::World&) {});
    world.RegisterScene("Map", [](engine::World& w) {
      engine::GameObject* ground = w.CreateObject("Ground");
      ground->transform().SetPosition(engine::Vec3(0, -0.5f, 0));
      ground->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(200, 1, 200));
      engine::GameObject* points = w.CreateObject("PointSpawnPlayer");
      w.CreateObject("PointA", points)->transform().SetLocalPosition(engine::Vec3(30, 0, 30));
    });
    game::RegisterPlayerTemplate(world);
    game::RegisterWeaponContent(world);
    world.LoadSceneNow(0);
    const std::string path(game::kPlayerTemplatePath);
    net.RegisterSpawnable(path);
    net.playerTemplate = path;
    net.onlineScene = "Map";
    engine::net::ConnectionConfig config;
    config.maxConnections = 4;
    if (!net.StartServerLocal(config)) return;
    Frame();
    if (!net.StartLocalClient()) return;
    for (int i = 0; i < 200 && !me; ++i) {
      Frame();
      for (auto* p : world.FindObjectsOfType<game::SyncPlayer>()) {
        if (p->isLocalPlayer()) me = p;
      }
    }
    if (!me) return;
    engine::GameObject* o = net.SpawnTemplate(path, engine::Vec3(2, 0, 2), engine::Quat(1, 0, 0, 0));
    Frame();
    other = o ? o->GetComponent<game::SyncPlayer>() : nullptr;
    engine::GameObject* v = (*world.resources().GetTemplate(path))(world);
    view = v ? v->GetComponent<game::SyncPlayer>() : nullptr;
    Frame();
  }
  ~Game() {
    net.StopClient();
    net.StopServer();
  }
  bool Ready() const { return me && other && view; }
  void Frame() { world.Frame(0.02f); }

  void Call(bool command, uint32_t id, uint32_t netId, std::span<const uint8_t> args) {
    engine::net::NetWriter body;
    engine::net::proto::EncodeCall(body, id, netId, args);
    std::vector<uint8_t> packet;
    if (!engine::net::AppendMessage(packet, command ? engine::net::msg::Command : engine::net::msg::Rpc, body.Data())) {
      return;
    }
    if (command) {
      net.server().InjectPacket(net.client().ConnectionId(), packet);
    } else {
      net.client().InjectPacket(packet);
    }
  }

  void CheckServerState(game::SyncPlayer* p) {
    Check(Finite(p->syncPos.value()) && std::isfinite(p->syncRot.value()));
    Check(Finite(p->SyncPointLookWeapon.value()));
    Check(std::isfinite(p->SyncBoneAbdomenX.value()) && std::isfinite(p->SyncBoneAbdomenY.value()));
    Check(p->SyncPlayerName.value().size() <= 48);
    if (auto* hp = p->gameObject()->GetComponent<game::SyncPlayerHP>()) {
      Check(hp->CurrentHP.value() >= 0 && hp->CurrentHP.value() <= hp->MaxHP);
    }
    Check(Finite(p->transform().position()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::log::SetQuiet(true);
  Game g;
  if (!g.Ready()) {
    std::fprintf(stderr, "sync_player_fuzz: the offline game did not start\n");
    std::abort();
  }
  size_t at = 0;
  for (int n = 0; n < 12 && at + 2 <= size; ++n) {
    const size_t pick = data[at] % kPicks;
    const size_t len = std::min<size_t>(data[at + 1], size - at - 2);
    const std::span<const uint8_t> body(data + at + 2, len);
    at += 2 + len;
    size_t p = pick;
    if (p < kNumCommands) {
      g.Call(true, kCommands[p], g.me->netId(), body);
    } else if ((p -= kNumCommands) < kNumCommands) {
      const engine::net::RemoteCallInfo* info = engine::net::FindRemoteCall(kCommands[p]);
      Check(info && info->isCommand);
      engine::net::NetworkBehaviour* target = g.other;
      for (engine::net::NetworkBehaviour* b : g.other->gameObject()->GetComponent<engine::net::NetworkIdentity>()->behaviours()) {
        if (b && info->matches(b)) target = b;
      }
      engine::net::NetReader args(body);
      (void)info->invoke(*target, args);
    } else if ((p -= kNumCommands) < kNumCommands) {
      g.Call(true, kCommands[p], g.other->netId(), body);
    } else if ((p -= kNumCommands) < kNumRpcs) {
      g.Call(false, kRpcs[p], g.other->netId(), body);
    } else if ((p -= kNumRpcs) < 2) {
      const bool initial = p == 0;
      engine::net::NetReader r(body);
      g.view->OnDeserialize(r, initial);
    }
    g.Frame();
    g.CheckServerState(g.me);
    g.CheckServerState(g.other);
  }
  for (int i = 0; i < 3; ++i) g.Frame();
  g.CheckServerState(g.me);
  g.CheckServerState(g.other);
  return 0;
}
