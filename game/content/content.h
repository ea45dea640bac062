#pragma once
// The game's content: the two scenes ("Menu" index 0, "Map" index 1) and every template, built in
// code so a person can read and change them.
namespace engine {
class World;
}

namespace game {

void RegisterScenes(engine::World& world);
void BuildMenuScene(engine::World& world);
void BuildMapScene(engine::World& world);

}  // namespace game
