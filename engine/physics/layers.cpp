/*
 * Translates layer names to indices and back through one table built at compile time, and builds
 * query masks from names.
 */
#include "engine/physics/layers.h"

#include <array>
#include <string>

#include "engine/core/log.h"

namespace engine::physics {
namespace {

// Slots not set here stay empty views, so LayerName gives "" for them.
constexpr std::array<std::string_view, kLayerCount> kNames = [] {
  std::array<std::string_view, kLayerCount> n{};
  n[layer::Default] = "Default";
  n[layer::TransparentFX] = "TransparentFX";
  n[layer::IgnoreRaycast] = "Ignore Raycast";
  n[layer::Water] = "Water";
  n[layer::UI] = "UI";
  n[layer::Vehicle] = "Vehicle";
  n[layer::LocalPlayer] = "Player";
  n[layer::RemoteVehicle] = "RemoteVehicle";
  n[layer::RemotePlayer] = "RemotePlayer";
  n[layer::Ragdoll] = "Ragdoll";
  n[layer::Enemy] = "Enemy";
  return n;
}();

}  // namespace

int LayerFromName(std::string_view name) {
  // Without this test an empty name would match the first unnamed slot, 3.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    if (kNames[i] == name) return i;
  }
  return -1;
}

std::string_view LayerName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return kNames[layer];
}

// "Default" and "Water" give 1 | 16 = 17. When no name is known the mask is 0, which matches no
// layer.
uint32_t MaskFromNames(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) {
    int l = LayerFromName(n);
    if (l < 0) {
      log::Warning("physics: unknown layer name \"" + std::string(n) + "\" left out of the mask");
      continue;
    }
    mask |= LayerBit(l);
  }
  return mask;
}

}  // namespace engine::physics
