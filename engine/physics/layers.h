#pragma once
// The project's physics layers: the one table that names them. A scene object sits on one of 32
// layers; every query takes a mask of layer bits (bit n = layer n). Gameplay code that needs a
// layer by role uses the constants here, or LayerFromName for the named ones.
#include <cstdint>
#include <string_view>

namespace engine::physics {

inline constexpr int kLayerCount = 32;

namespace layer {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;  // left out of the default query mask
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Vehicle = 9;        // cars driven on this device (the ones a player may enter)
inline constexpr int LocalPlayer = 11;   // the body of this device's player
// Cars driven from other devices: the second vehicle layer, so the run-over check (layers 9 and
// 12, mask 4608) sees the cars of other players, while the vehicle search (layer 9) and the money
// boxes (9 and 11) see only this device's own.
inline constexpr int RemoteVehicle = 12;
inline constexpr int Vehicle2 = RemoteVehicle;
inline constexpr int RemotePlayer = 13;  // players driven from other devices
inline constexpr int Ragdoll = 15;       // limbs of a body (tagged with the body's tag)
// Computer-controlled enemies: their own sight and shots leave the layer out, so an enemy never
// blocks itself or another enemy.
inline constexpr int Enemy = 16;
}  // namespace layer

constexpr uint32_t LayerBit(int layer) {
  return (layer >= 0 && layer < kLayerCount) ? (1u << layer) : 0u;
}
inline constexpr uint32_t kAllLayers = 0xffffffffu;
// What a query sees when the caller gives no mask: everything but "Ignore Raycast".
inline constexpr uint32_t kDefaultQueryMask = kAllLayers & ~LayerBit(layer::IgnoreRaycast);

// "Vehicle", "Player", "RemotePlayer", ... -> index; -1 for a name that is not in the table.
int LayerFromName(std::string_view name);
// The layer's name, or "" for an unnamed layer.
std::string_view LayerName(int layer);
// Mask of the named layers; unknown names are logged and left out.
uint32_t MaskFromNames(std::initializer_list<std::string_view> names);

}  // namespace engine::physics
