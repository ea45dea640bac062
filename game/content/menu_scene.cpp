#include "engine/core/world.h"
#include "game/content/content.h"

namespace game {

void BuildMenuScene(engine::World& world) {
  engine::GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  world.CreateObject("MenuUI");
}

}  // namespace game
