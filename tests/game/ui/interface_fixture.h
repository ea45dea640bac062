#pragma once
// A small world for the interface: saved preferences in memory, the simulated ad network (fast
// loads, headless shows), the real "Menu" scene and a small "Map" scene (ground, camera rig with
// the HUD, sun, sky, two respawn points). SpawnPlayer puts the real person (without networking)
// into the map with a stand-in networked player and a standalone health component, and hands both
// to the HUD as the local networked player would.
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ads.h"
#include "engine/anim/animation_system.h"
#include "engine/app/ui_automation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/settings/settings.h"
#include "engine/ui/event_system.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "game/character/player_controller.h"
#include "game/content/content.h"
#include "game/content/player_template.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/net/sync_player_hp.h"
#include "game/online/ads_install.h"
#include "game/online/mobile_ads_scr.h"
#include "game/ui/hud_build.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/localization.h"
#include "game/ui/ui_element.h"

namespace game::test {

// The networked player as the offline host sees it: the health is the standalone component's,
// respawn requests are counted.
class StandInNet : public engine::Component, public PlayerNet {
 public:
  int respawns = 0;
  engine::Ref<SyncPlayerHP> health;
  std::string PlayerEntityName() const override { return "Player 1"; }
  int CurrentHP() const override { return health ? health->CurrentHP.value() : 100; }
  void CallCmdPlayerShot(const std::string&, int) override {}
  void CallCmdVehicleShot(const std::string&, int) override {}
  void CallCmdWFXAudioWeapon() override {}
  void CallCmdFireBazooka(const engine::Vec3&, float, float) override {}
  void CallCmdRespawnPlayer() override { ++respawns; }
  void UseMedicine(int) override {}
  void CallCmdCreateCar(int idCar) override { carsAsked.push_back(idCar); }
  std::vector<int> carsAsked;
};

inline void BuildTestMap(engine::World& w) {
  engine::GameObject* ground = w.CreateObject("Ground");
  ground->transform().SetPosition(engine::Vec3(0, -0.5f, 0));
  ground->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(200, 1, 200));
  engine::GameObject* sun = w.CreateObject("Directional Light");
  sun->AddComponent<engine::Light>();
  engine::GameObject* sky = w.CreateObject("Skybox");
  sky->transform().SetPosition(engine::Vec3(0, 50, 0));
  engine::GameObject* points = w.CreateObject("PointSpawnPlayer");
  w.CreateObject("PointA", points)->transform().SetLocalPosition(engine::Vec3(30, 0, 30));
  w.CreateObject("PointB", points)->transform().SetLocalPosition(engine::Vec3(-30, 0, 30));
  engine::GameObject* rig = w.CreateObject("CameraRig");
  engine::GameObject* cam = w.CreateObject("Main Camera", rig);
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  BuildHud(w, rig);
}

struct InterfaceOptions {
  float loadDelay = 0.1f;
  bool failLoads = false;
  float showSeconds = 1.0f;
};

class InterfaceWorld {
 public:
  static constexpr float kDt = 0.02f;

  explicit InterfaceWorld(InterfaceOptions o = {}) : store(engine::PrefsStore::OpenInMemory()), prefs(world, *store) {
    engine::AnimationSystem::Install(world);
    engine::PhysicsSystem::Of(world);
    engine::EventSystem::Install(world);
    engine::Settings s = engine::Settings::Defaults();
    s.Overlay(engine::Settings::FromJsonText(
                  "{\"ads\": {\"loadDelay\": " + std::to_string(o.loadDelay) + ", \"failLoads\": " +
                      (o.failLoads ? "true" : "false") + ", \"showSeconds\": " + std::to_string(o.showSeconds) +
                      "}}",
                  "test"),
              "test");
    ads = InstallAds(world, s);
    network = world.GetSystem<engine::ads::AdNetwork>();
    world.RegisterScene("Menu", BuildMenuScene);
    world.RegisterScene("Map", BuildTestMap);
  }

  void LoadMenu() {
    world.LoadSceneNow(0);
    Step();
  }
  UI_element* LoadMap() {
    world.LoadSceneNow(1);
    hud = world.FindObjectOfType<UI_element>();
    Step();
    return hud;
  }

  PlayerController* SpawnPlayer() {
    player = world.Build([&] {
      engine::GameObject* p = BuildPlayer(world, PlayerBuildOptions{false});
      net = p->AddComponent<StandInNet>();
      health = p->AddComponent<SyncPlayerHP>();
      return p;
    });
    pc = player->GetComponent<PlayerController>();
    pc->_SyncPlayer = net;
    health->CurrentHP = 100;
    net->health = health;
    hud->SetLocalPlayer(pc);
    Step();
    return pc;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
  // Steps until the game clock reaches `t` seconds.
  void StepUntil(double t) {
    while (world.time().time + 1e-9 < t) world.Frame(kDt);
  }
  engine::UiAutomation& events() { return engine::UiAutomation::Of(world); }
  int Money() { return PlayerPrefs::Of(world).GetInt(KeyPlayerMoney); }

  // The store outlives the world: components may save while they are destroyed.
  std::unique_ptr<engine::PrefsStore> store;
  engine::World world;
  ScopedPlayerPrefs prefs;
  MobileAdsScr* ads = nullptr;
  engine::ads::AdNetwork* network = nullptr;
  UI_element* hud = nullptr;
  engine::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  StandInNet* net = nullptr;
  SyncPlayerHP* health = nullptr;
};

}  // namespace game::test
