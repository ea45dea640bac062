#pragma once
// Pieces of the "Map" scene that tests and tools build on their own.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

// The camera rig: "CameraRig" (CameraBehaviour; the HUD, the vehicle switch and the missions join
// it) -> "CamYaw" -> "CamPitch" -> "Main Camera" (tagged "MainCamera").
engine::GameObject* BuildCameraRig(engine::World& world);
// The city of city_layout.h under one root "City": ground, raised ground, ramps, roads, buildings,
// obstacles, parks and the boundary walls, all static colliders with their shapes.
engine::GameObject* BuildCity(engine::World& world);
// "PointSpawnPlayer" with one child per respawn point.
engine::GameObject* BuildSpawnPoints(engine::World& world);
// The test targets tagged "Enemy", each a root object ("TestTarget_n", "TargetBoard_n"); returns
// the first.
engine::GameObject* BuildTestTargets(engine::World& world);

// What the camera's wall test collides with: the default query layers less bodies and vehicles.
unsigned CameraObstacleMask();

}  // namespace game
