#include "game/ui/interface_install.h"

#include "engine/app/app.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "game/online/ads_install.h"
#include "game/ui/interface_dump.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/ui_element.h"

namespace game {

void InstallInterface(engine::World& world, const engine::Settings& settings) {
  InterfaceHooks::Get().android = settings.GetBool("platform.android", false);
  InstallAds(world, settings);
}

void InstallInterfaceAutomation(engine::App& app) { app.dumper().AddSection("interface", InterfaceDump); }

void CopyStartupHostPlay(engine::World& world, int startupHostPlay) {
  if (UI_element* hud = world.FindObjectOfType<UI_element>()) hud->StartupHostPlay = startupHostPlay;
}

}  // namespace game
