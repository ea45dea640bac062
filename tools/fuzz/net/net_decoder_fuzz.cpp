// Fuzzes the networking library's message decoding: framing, every message type's decoder, the
// behaviours' state forms and the command / remote-call dispatch, on both a client and a server
// that are really connected (over 127.0.0.1, set up once).
//
// Input: first byte picks the receiving end (even: the client, odd: the server), the rest is one
// transport packet as it would arrive from the wire.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/message.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/protocol.h"
#include "engine/net/remote_calls.h"

using namespace engine;
using namespace engine::net;

namespace {

class FuzzPlayer : public NetworkBehaviour {
 public:
  FuzzPlayer() {
    syncPos.SetHook([this](const glm::vec3& p) { syncPos = p; });
    static bool once = [] {
      RegisterCommand<&FuzzPlayer::CmdShot>(0xced45157, "CmdPlayerShot", 0);
      RegisterCommand<&FuzzPlayer::CmdPos>(0xb0ee7c4c, "CmdProvidePositionToServer", 1);
      RegisterRpc<&FuzzPlayer::RpcSend>(0x40beed3a, "RpcSend", 0);
      RegisterRpc<&FuzzPlayer::RpcFire>(0x5758e8c9, "RpcFireBazooka", 0);
      return true;
    }();
    (void)once;
  }
  SyncVar<glm::vec3> syncPos{this};
  SyncVar<float> syncRot{this};
  SyncVar<int32_t> weapon{this};
  SyncVar<bool> ragdoll{this};
  SyncVar<std::string> name{this};
  SyncVar<glm::quat> rot{this, glm::quat(1, 0, 0, 0)};
  void CmdShot(const std::string&, int32_t) {}
  void CmdPos(const glm::vec3& p) { syncPos = p; }
  void RpcSend(const std::string&, const std::string&) {}
  void RpcFire(const glm::vec3&, float, float) {}
};

GameObject* MakeEntity(World& w) {
  GameObject* o = w.CreateObject("Entity");
  o->AddComponent<NetworkIdentity>();
  o->AddComponent<FuzzPlayer>();
  o->AddComponent<FuzzPlayer>();
  return o;
}

struct Peer {
  World world;
  NetSystem& net;
  Peer() : net(NetSystem::Of(world)) {
    world.RegisterScene("Menu", [](World&) {});
    world.RegisterScene("Map", [](World&) {});
    world.resources().RegisterTemplate("Fuzz/Entity", MakeEntity);
    world.LoadSceneNow(0);
    net.RegisterSpawnable("Fuzz/Entity");
    net.playerTemplate = "Fuzz/Entity";
  }
};

struct Rig {
  Peer server, client;
  bool ok = false;
  int conn = -1;
  Rig() {
    ConnectionConfig c;
    c.maxConnections = 4;
    if (!server.net.StartServer(0, c, "127.0.0.1")) return;
    if (!client.net.StartClient("127.0.0.1", server.net.server().Port(), c)) return;
    // Bounded: about five seconds of wall time at most.
    for (int i = 0; i < 5000 && !ok; ++i) {
      server.world.Frame(0.02f);
      client.world.Frame(0.02f);
      ok = client.net.ClientSpawnFinished() && !client.net.ClientEntityIds().empty();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ok) std::fprintf(stderr, "net_decoder_fuzz: the loopback rig did not come up\n");
    conn = client.net.client().ConnectionId();
  }
};

Rig& TheRig() {
  static Rig* rig = [] {
    log::SetQuiet(true);
    return new Rig();
  }();
  return *rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Rig& rig = TheRig();
  std::span<const uint8_t> packet(data + 1, size - 1);

  // Every decoder on every message, whatever its type says.
  std::vector<MessageView> views;
  if (SplitMessages(packet, views)) {
    for (const MessageView& m : views) {
      (void)proto::DecodeAccept(m.body);
      (void)proto::DecodeSceneChange(m.body);
      (void)proto::DecodeAddPlayer(m.body);
      (void)proto::DecodeSpawn(m.body);
      (void)proto::DecodeDestroy(m.body);
      (void)proto::DecodeState(m.body);
      (void)proto::DecodeOwner(m.body);
      (void)proto::DecodeCall(m.body);
    }
  }
  if (!rig.ok) return 0;

  // The real receiving paths. Scene changes are left out: a reload per input would make the
  // fuzzer measure scene building instead of decoding.
  std::vector<uint8_t> filtered(packet.begin(), packet.end());
  bool crowded = rig.client.net.ClientEntityIds().size() > 32;
  for (const MessageView& m : views) {
    if (m.type == msg::SceneChange) return 0;
    if (m.type == msg::Spawn && crowded) return 0;  // keeps memory bounded over a long run
  }
  if (data[0] % 2 == 0) {
    rig.client.net.client().InjectPacket(filtered, data[0] / 2 % 3);
  } else {
    rig.server.net.server().InjectPacket(rig.conn, filtered, data[0] / 2 % 3);
  }
  // Let destroys and spawns settle so that memory stays bounded across runs.
  rig.client.world.Frame(0.02f);
  rig.server.world.Frame(0.02f);
  return 0;
}
