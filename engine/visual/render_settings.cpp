/*
 * Finds a world's render settings, creating them on demand for writers but not for readers.
 */
#include "engine/visual/render_settings.h"

#include <memory>

#include "engine/core/world.h"

namespace engine {

RenderSettings& RenderSettings::Of(World& world) {
  if (auto* s = world.GetSystem<RenderSettings>()) return *s;
  return *world.AddSystem(std::make_unique<RenderSettings>());
}

const RenderSettings& RenderSettings::Get(const World& world) {
  // A const world cannot be given a system, so readers share this one.
  static const RenderSettings defaults;
  if (auto* s = world.GetSystem<RenderSettings>()) return *s;
  return defaults;
}

}  // namespace engine
