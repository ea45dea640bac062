/*
 * Connects the network manager to the online reporting components through callbacks, which look
 * their targets up when called because these belong to scene objects that may not exist yet.
 */
#include "game/boot/online_links.h"

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/net/manager/network_menager.h"
#include "game/online/php_change_players_online.h"
#include "game/online/php_form.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

phpChangePlayersOnline* ReporterOf(engine::World& world) {
  UI_element* hud = world.FindObjectOfType<UI_element>(true);
  // Null when there is no HUD, its slot is empty or it holds another type.
  return hud ? dynamic_cast<phpChangePlayersOnline*>(hud->phpChangePlayers.Get()) : nullptr;
}

}  // namespace

void InstallOnlineLinks(engine::World& world, NetworkMenager& manager) {
  engine::Ref<NetworkMenager> m(&manager);
  manager.checkInternetConnect = [&world] {
    if (phpForm* form = world.FindObjectOfType<phpForm>()) form->CheckInternetConnect();
  };
  manager.reportPlayersOnline = [&world, m](int count) {
    phpChangePlayersOnline* r = ReporterOf(world);
    if (!r) return;
    // Refreshed before each report, replacing the automatic port set at scene load.
    if (m) r->gamePort = m->hostPort;
    r->SendSetPlayerOnline(count);
  };
  world.AddSceneLoadedListener([&world, m](int level) {
    // Only a server entering level 1 gets a reporter, and one already in the slot is kept.
    if (level != 1 || !m || !m->Server) return;
    UI_element* hud = world.FindObjectOfType<UI_element>(true);
    if (!hud || hud->phpChangePlayers) return;
    auto* r = hud->gameObject()->AddComponent<phpChangePlayersOnline>();
    r->gamePort = m->automaticPort;
    hud->phpChangePlayers = r;
  });
}

}  // namespace game
