/*
 * Registers the menu and map scenes; the call order must match their indices.
 */
#include "engine/core/world.h"
#include "game/content/content.h"

namespace game {

void RegisterScenes(engine::World& world) {
  world.RegisterScene("Menu", BuildMenuScene);  // index 0
  world.RegisterScene("Map", BuildMapScene);    // index 1
}

}  // namespace game
