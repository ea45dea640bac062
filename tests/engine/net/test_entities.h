#pragma once
// Small networked entities and a "peer" (one World with its NetSystem) for the entity tests.
// TestPlayer mirrors the shape of the game's player: a hooked position, a few plain variables,
// commands on both channels and a remote call.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_system.h"
#include "engine/net/remote_calls.h"
#include "tests/engine/net/net_test_util.h"
#include "tests/support/net_peer.h"

namespace nettest {

using namespace engine::net;

inline constexpr uint32_t kCmdShot = 0xced45157;
inline constexpr uint32_t kCmdPosition = 0xb0ee7c4c;
inline constexpr uint32_t kCmdName = 0xb69e53e3;
inline constexpr uint32_t kRpcSend = 0x40beed3a;
inline constexpr uint32_t kCmdCarPosition = 0x78442b0f;

class TestPlayer : public NetworkBehaviour {
 public:
  TestPlayer() {
    syncInterval = 0.2f;
    syncPos.SetHook([this](const glm::vec3& p) { SyncPositionValues(p); });
    static bool registered = [] {
      RegisterCommand<&TestPlayer::CmdPlayerShot>(kCmdShot, "CmdPlayerShot", 0);
      RegisterCommand<&TestPlayer::CmdProvidePositionToServer>(kCmdPosition, "CmdProvidePositionToServer", 1);
      RegisterCommand<&TestPlayer::CmdSyncPlayerName>(kCmdName, "CmdSyncPlayerName", 0);
      RegisterRpc<&TestPlayer::RpcSend>(kRpcSend, "RpcSend", 0);
      return true;
    }();
    (void)registered;
  }

  SyncVar<glm::vec3> syncPos{this};
  SyncVar<float> syncRot{this, 0.0f};
  SyncVar<int32_t> hp{this, 0};
  SyncVar<std::string> name{this};

  void SyncPositionValues(const glm::vec3& p) {
    hookCalls.push_back(p);
    syncPos = p;
  }
  void CmdPlayerShot(const std::string& target, int32_t damage) {
    shots.push_back({target, damage});
  }
  void CmdProvidePositionToServer(const glm::vec3& p) { syncPos = p; }
  void CmdSyncPlayerName(const std::string& n) { name = n; }
  void RpcSend(const std::string& who, const std::string& text) { chat.push_back(who + ": " + text); }

  void OnStartServer() override { ++startServer; }
  void OnStartClient() override { ++startClient; }
  void OnStartLocalPlayer() override { ++startLocal; }
  void OnStartAuthority() override { ++startAuthority; }

  std::vector<glm::vec3> hookCalls;
  std::vector<std::pair<std::string, int32_t>> shots;
  std::vector<std::string> chat;
  int startServer = 0, startClient = 0, startLocal = 0, startAuthority = 0;
};

// A second behaviour on the player, to show per-behaviour forms in entity order.
class TestHealth : public NetworkBehaviour {
 public:
  SyncVar<int32_t> CurrentHP{this, 0};
};

class TestCar : public NetworkBehaviour {
 public:
  TestCar() {
    static bool registered = [] {
      return RegisterCommand<&TestCar::CmdProvidePositionToServer>(kCmdCarPosition, "CmdProvidePositionToServer", 1);
    }();
    (void)registered;
  }
  SyncVar<glm::vec3> SyncPosCar{this};
  void CmdProvidePositionToServer(const glm::vec3& p) { SyncPosCar = p; }
};

inline engine::GameObject* MakePlayer(engine::World& w) {
  engine::GameObject* o = w.CreateObject("PlayerTemplate");
  o->AddComponent<NetworkIdentity>();
  o->AddComponent<TestPlayer>();
  o->AddComponent<TestHealth>();
  return o;
}

inline engine::GameObject* MakeCar(engine::World& w) {
  engine::GameObject* o = w.CreateObject("CarTemplate");
  o->AddComponent<NetworkIdentity>();
  o->AddComponent<TestCar>();
  return o;
}

// One process of the game: its world, scenes, templates and networking.
struct Peer : testsupport::NetPeer {
  Peer() : NetPeer(MakePlayer, MakeCar) {}

  TestPlayer* Player(uint32_t netId) const {
    engine::GameObject* o = net.FindEntity(netId);
    return o ? o->GetComponent<TestPlayer>() : nullptr;
  }
  // This client's own player, if it has one.
  TestPlayer* LocalPlayer() const {
    for (uint32_t id : net.ClientEntityIds()) {
      TestPlayer* p = Player(id);
      if (p && p->isLocalPlayer()) return p;
    }
    return nullptr;
  }
  size_t PlayerCount() const {
    size_t n = 0;
    for (auto* p : world.FindObjectsOfType<TestPlayer>()) n += p->netId() != 0;
    return n;
  }
};

// Frames every peer once per step, with a short sleep so UDP traffic moves.
inline bool Converge(std::initializer_list<Peer*> peers, const std::function<bool()>& done, int maxMs = 5000) {
  std::vector<Peer*> ps(peers);
  return PumpUntil([&] { for (Peer* p : ps) p->Frame(); }, done, maxMs);
}

}  // namespace nettest
