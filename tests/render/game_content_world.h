#pragma once
// A world with the game's content registered the way the game registers it (scenes, the person,
// weapons, cars, missions, the shop), with in-memory preferences: for tests that load the game's
// own "Menu" and "Map" scenes without the network manager.
#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/content/car_templates.h"
#include "game/content/content.h"
#include "game/content/mission_content.h"
#include "game/content/player_template.h"
#include "game/content/shop_content.h"
#include "game/content/vehicle_effects.h"
#include "game/content/weapon_templates.h"
#include "game/character/player_controller.h"
#include "game/foundation/player_prefs.h"
#include "game/net/sync_player_hp.h"
#include "game/ui/ui_element.h"

namespace render_test {

struct GameContentWorld {
  engine::World world{3};
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::OpenInMemory();
  game::ScopedPlayerPrefs prefs{world, *store};

  GameContentWorld() {
    engine::PhysicsSystem::Of(world);
    engine::AnimationSystem::Install(world);
    game::RegisterScenes(world);
    game::RegisterPlayerTemplate(world);
    game::RegisterWeaponContent(world);
    game::RegisterVehicleEffects(world);
    game::RegisterMissionTemplates(world);
    game::RegisterShopContent(world);
    game::RegisterCarTemplates(world);
  }
  bool Load(const char* scene) { return world.LoadSceneNow(world.SceneIndex(scene)); }

  // In the loaded "Map": the person on foot at the first respawn point, at full health (as the
  // server would have sent it), made the HUD's local player so its controls show. Null when the
  // map has no spawn point, the person no health or the scene not exactly one HUD.
  game::UI_element* SpawnLocalPerson() {
    engine::GameObject* spawn = world.Find("SpawnPoint_1");
    if (!spawn) return nullptr;
    engine::GameObject* person = world.Instantiate(game::kPlayerTemplatePath, spawn->transform().position());
    auto* hp = person ? person->GetComponent<game::SyncPlayerHP>() : nullptr;
    if (!hp) return nullptr;
    hp->CurrentHP = hp->MaxHP;
    auto huds = world.FindObjectsOfType<game::UI_element>(true);
    if (huds.size() != 1) return nullptr;
    huds[0]->SetLocalPlayer(person->GetComponent<game::PlayerController>());
    return huds[0];
  }
};

}  // namespace render_test
