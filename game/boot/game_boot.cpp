#include "game/boot/game_boot.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/content/content.h"

namespace game {

bool InstallGame(engine::World& world, engine::App& app, const GameOptions& options) {
  (void)app;
  (void)options;
  RegisterScenes(world);
  return true;
}

}  // namespace game
