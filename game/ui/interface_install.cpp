/*
 * Passes start-up values to the interface through the world's InterfaceHooks and InterfaceLinks.
 */
#include "game/ui/interface_install.h"

#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "game/ui/interface_hooks.h"
#include "game/ui/interface_links.h"
#include "game/ui/ui_element.h"

namespace game {

void InstallInterface(engine::World& world, const engine::Settings& settings) {
  // MenuUI::Start reads the flag once, so a later change misses its first ad request.
  InterfaceHooks::Of(world).android = settings.GetBool("platform.android", false);
}

void CopyStartupHostPlay(engine::World& world, int startupHostPlay) {
  if (UI_element* hud = InterfaceLinks::Of(world).hud) hud->StartupHostPlay = startupHostPlay;
}

}  // namespace game
