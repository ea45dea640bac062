/*
 * Wraps materials as shared, read-only assets stored under a resource path, and looks them up
 * again by that path.
 */
#include "engine/visual/material.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

MaterialRef RegisterMaterial(Resources& resources, Material material, std::string path) {
  // Copied, not moved, because the path is still needed for the registration below.
  material.name = path;
  auto ref = std::make_shared<const Material>(std::move(material));
  resources.RegisterAsset(std::move(path), ref);
  return ref;
}

MaterialRef LoadMaterial(const Resources& resources, std::string_view path) {
  if (const MaterialRef* m = resources.GetAsset<MaterialRef>(path)) return *m;
  log::Warning("material not found: " + std::string(path));
  return nullptr;
}

}  // namespace engine
