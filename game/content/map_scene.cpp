#include "engine/core/world.h"
#include "game/content/content.h"

namespace game {

void BuildMapScene(engine::World& world) {
  engine::GameObject* rig = world.CreateObject("CameraRig");
  engine::GameObject* cam = world.CreateObject("Main Camera", rig);
  cam->SetTag("MainCamera");
  world.CreateObject("Directional Light");
  world.CreateObject("City");
}

}  // namespace game
