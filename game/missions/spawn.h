#pragma once
// Copies a template to a position and keeps the template's own rotation (World::Instantiate sets
// the one it is given). Null, with the engine's log line, for an unknown path.
#include <string_view>

#include "engine/core/world.h"

namespace game::missions {

inline engine::GameObject* SpawnAt(engine::World& world, std::string_view path, const engine::Vec3& position) {
  const engine::Resources::Factory* f = world.resources().GetTemplate(path);
  if (!f) return world.Instantiate(path, position);  // logs the unknown path
  return world.Build([&]() -> engine::GameObject* {
    engine::GameObject* o = (*f)(world);
    if (o) o->transform().SetPosition(position);
    return o;
  });
}

}  // namespace game::missions
