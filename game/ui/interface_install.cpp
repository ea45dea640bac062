#include "game/ui/interface_install.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "game/online/ads_install.h"
#include "game/net/sync_player_hp.h"
#include "game/ui/interface_dump.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/ui_element.h"

namespace game {

void InstallInterface(engine::World& world, const engine::Settings& settings) {
  InterfaceHooks::Get().android = settings.GetBool("platform.android", false);
  InstallAds(world, settings);
}

void InstallInterfaceAutomation(engine::App& app) {
  app.dumper().AddSection("interface", InterfaceDump);
  // {"damage": N}: a hit of N on the local player, decided where health is decided (the server's
  // own process: the offline game or a host); elsewhere it is refused with the server warning.
  app.script().RegisterAction("damage", [](engine::World& w, const nlohmann::json& step) {
    const nlohmann::json& amount = step["damage"];
    if (!amount.is_number_integer()) return false;
    UI_element* hud = w.FindObjectOfType<UI_element>();
    SyncPlayerHP* hp = hud ? hud->_SyncPlayerHP.Get() : nullptr;
    if (!hp) {
      engine::log::Warning("script: damage: the HUD holds no local player");
      return false;
    }
    int before = hp->CurrentHP.value();
    int64_t v = std::clamp<int64_t>(amount.get<int64_t>(), INT32_MIN, INT32_MAX);
    hp->TakeDamage(static_cast<int32_t>(v), true);
    return hp->CurrentHP.value() != before || amount.get<int64_t>() == 0;
  });
}

void CopyStartupHostPlay(engine::World& world, int startupHostPlay) {
  if (UI_element* hud = world.FindObjectOfType<UI_element>()) hud->StartupHostPlay = startupHostPlay;
}

}  // namespace game
