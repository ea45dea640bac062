#pragma once
// The offline game in one process for the mission tests: the real "Map" scene (city, HUD, mission
// controller and content), the real networked player template hosted on the device, saved keys
// in memory, a seeded world, 0.02 s frames.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/character/player_controller.h"
#include "game/content/content.h"
#include "game/content/mission_content.h"
#include "game/content/player_template.h"
#include "game/content/weapon_templates.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/missions/ai_enemy.h"
#include "game/missions/tasks_player.h"
#include "game/net/game_manager.h"
#include "game/net/sync_player.h"
#include "game/ui/localization.h"
#include "game/ui/ui_element.h"
#include "game/net/sync_player_hp.h"
#include "tests/game/net/net_game_fixture.h"

namespace missiontest {

class MissionWorld : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  virtual uint64_t Seed() const { return 5; }
  // Saved keys to put in place before the scene starts.
  virtual void Prefill() {}
  game::PlayerPrefs& Prefs() { return game::PlayerPrefs::Of(*world); }

  void SetUp() override {
    engine::log::SetQuiet(true);
    world = std::make_unique<engine::World>(Seed());
    bind = std::make_unique<game::ScopedPlayerPrefs>(*world, *store);
    engine::PhysicsSystem::Of(*world);
    engine::AnimationSystem::Install(*world);
    game::RegisterScenes(*world);
    game::RegisterPlayerTemplate(*world);
    game::RegisterWeaponContent(*world);
    game::RegisterMissionTemplates(*world);
    Prefill();
    world->LoadSceneNow(0);
    auto& net = engine::net::NetSystem::Of(*world);
    net.RegisterSpawnable(std::string(game::kPlayerTemplatePath));
    net.playerTemplate = std::string(game::kPlayerTemplatePath);
    net.onlineScene = "Map";
    ASSERT_TRUE(net.StartServerLocal(nettest::Config()));
    Frames(1);
    ASSERT_TRUE(net.StartLocalClient());
    for (int i = 0; i < 100 && !me; ++i) {
      Frames(1);
      for (auto* p : world->FindObjectsOfType<game::SyncPlayer>()) {
        if (p->isLocalPlayer()) me = p;
      }
    }
    ASSERT_NE(me, nullptr);
    // As the game's network links do: the local player hands itself to the HUD.
    hud = world->FindObjectOfType<game::UI_element>();
    ASSERT_NE(hud, nullptr);
    hud->SetLocalPlayer(me->gameObject()->GetComponent<game::PlayerController>());
    Frames(2);
    tasks = game::TasksPlayer::Of(*world);
    ASSERT_NE(tasks, nullptr);
  }
  void TearDown() override {
    if (world) {
      auto& net = engine::net::NetSystem::Of(*world);
      net.StopClient();
      net.StopServer();
    }
    bind.reset();
    world.reset();
    engine::log::SetQuiet(false);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kDt);
  }
  void Seconds(float s) { Frames(int(s / kDt + 0.5f)); }
  bool FramesUntil(const std::function<bool()>& done, float maxSeconds) {
    for (int i = 0; i < int(maxSeconds / kDt); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  engine::GameObject* Player() const { return me->gameObject(); }
  void Teleport(const engine::Vec3& p) { Player()->transform().SetPosition(p); }
  int Money() const { return game::PlayerPrefs::Of(*world).GetInt(game::KeyPlayerMoney); }
  int Saved(const char* key) const { return game::PlayerPrefs::Of(*world).GetInt(key); }
  // Ends the countdown at once and runs mission `id` from the next frame.
  void RunAutomatic(int id) {
    tasks->IdTask = id;
    tasks->TimeToStartTaskTemp = 0;
  }

  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  std::unique_ptr<game::ScopedPlayerPrefs> bind;
  std::unique_ptr<engine::World> world;
  game::SyncPlayer* me = nullptr;
  game::TasksPlayer* tasks = nullptr;
  game::UI_element* hud = nullptr;
};

}  // namespace missiontest
