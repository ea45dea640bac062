#pragma once
// A game process for the networked-entity tests: one World with its NetSystem, a "Map" scene and
// a bare player template (identity, networked player, health). Offline() starts it the way the
// offline game does: a server without a socket and its own local client.
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/physics/collider.h"
#include "engine/net/net_system.h"
#include "game/net/game_manager.h"
#include "game/net/sync_player.h"
#include "game/net/sync_player_hp.h"
#include "game/net/sync_vehicle_hp.h"
#include "tests/support/net_peer.h"

namespace nettest {

inline engine::net::ConnectionConfig Config() {
  engine::net::ConnectionConfig c;
  c.maxConnections = 4;
  return c;
}

inline engine::GameObject* MakePlayer(engine::World& w) {
  engine::GameObject* o = w.CreateObject("PlayerTemplate");
  o->SetTag("Player");
  auto* body = o->AddComponent<engine::CapsuleCollider>();
  body->SetCenter(engine::Vec3(0, 0.9f, 0));
  body->SetHeight(1.8f);
  body->SetRadius(0.3f);
  o->AddComponent<engine::net::NetworkIdentity>();
  o->AddComponent<game::SyncPlayer>();
  o->AddComponent<game::SyncPlayerHP>();
  return o;
}

inline engine::GameObject* MakeVehicle(engine::World& w) {
  engine::GameObject* o = w.CreateObject("CarTemplate");
  o->SetTag("Vehicle");
  o->AddComponent<engine::net::NetworkIdentity>();
  o->AddComponent<game::SyncVehicleHP>();
  return o;
}

struct GameProcess : testsupport::NetPeer {
  GameProcess() : NetPeer(MakePlayer, MakeVehicle) {}
  ~GameProcess() {
    net.StopClient();
    net.StopServer();
  }

  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 200) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  game::SyncPlayer* LocalPlayer() const {
    for (auto* p : world.FindObjectsOfType<game::SyncPlayer>()) {
      if (p->isLocalPlayer()) return p;
    }
    return nullptr;
  }

  // The offline game: host with its own client, up to its local player.
  bool Offline() {
    if (!net.StartServerLocal(Config())) return false;
    Frame();
    if (!net.StartLocalClient()) return false;
    return FramesUntil([&] { return LocalPlayer() != nullptr; });
  }

  // Another entity of the server (a second player or a car), spawned without an owner.
  template <class T>
  T* SpawnOnServer(const std::string& path) {
    engine::GameObject* o = net.SpawnTemplate(path, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    Frame();
    return o ? o->GetComponent<T>() : nullptr;
  }
};

}  // namespace nettest
